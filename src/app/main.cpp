// The entry point: the command line, the Qt application, then the
// application object, which restores the saved screens and settings and shows
// the first screen.
#include "exhibits/fileshare/FileShareScreens.h"
#include "exhibits/live/LiveScreens.h"
#include "AppArguments.h"
#include "base/HeapSettings.h"
#include "device/LaunchLinks.h"
#include "entry/EntryScreens.h"
#include "meetingboard/screen/BoardScreens.h"
#include "realtime/ui/RealtimeScreens.h"
#include "session/screens/SessionScreens.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/reader/ReaderScreens.h"
#include "ui/StartupReport.h"
#include "ui/TestDriver.h"

#include <QApplication>
#include <QDebug>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// In checked builds: the browser engine's own code frees some objects through
// a base of another size, which the address checker would stop the app for.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char **argv)
{
    ui::StartupReport::mark("main");
    // First of all: the heap keeps its storage between web-service answers.
    base::applyHeapSettings();
    // The browser engine, loaded later for the first web view, shares the
    // application's graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellarion"));
    QApplication::setOrganizationName(QStringLiteral("Tellarion"));
    QApplication::setApplicationVersion(QStringLiteral(TELL_VERSION));
    ui::StartupReport::install(); // only for the start-up benchmark

    ui::StartupReport::mark("application");
    // Each subsystem's screens are known by name before the stack restores.
    entry::registerScreens();
    exhibits::registerFileShareScreens();
    exhibits::registerLiveScreens();
    realtime::registerScreens();
    session::screens::registerScreens();
    transcript::registerReaderScreen();
    transcript::registerDepositionScreens();
    meetingboard::registerScreens();
    meetingApp_Tellarion_Android tellarion;
    ui::StartupReport::mark("app object");
    const QString scheme = tellarion.config().linkScheme;
    const AppArguments args = AppArguments::parse(QApplication::arguments(), scheme);
    switch (args.action) {
    case AppArguments::Action::Help:
        std::fputs(qPrintable(AppArguments::usage(QStringLiteral("tellarion"), scheme)), stdout);
        return 0;
    case AppArguments::Action::Version:
        std::fputs(qPrintable(QStringLiteral("tellarion ") + QApplication::applicationVersion() + u'\n'), stdout);
        return 0;
    case AppArguments::Action::Error:
        std::fputs(qPrintable(QStringLiteral("tellarion: ") + args.message + QStringLiteral("\n")
                              + AppArguments::usage(QStringLiteral("tellarion"), scheme)),
                   stderr);
        return 2;
    case AppArguments::Action::Run:
        break;
    }

    ui::TestDriver::startIfAsked(); // only for end-to-end tests (TELL_TEST_DRIVER=1)

    // Links are taken from the first moment: from the command line, and from
    // later starts, which hand theirs to this process and exit.
    dev::LaunchLinks links(scheme);
    QObject::connect(&links, &dev::LaunchLinks::linkReceived, &tellarion, &meetingApp_Tellarion_Android::handleInvoke);
    QObject::connect(&links, &dev::LaunchLinks::becamePrimary, &tellarion, [&tellarion] { tellarion.start(); });
    QObject::connect(&links, &dev::LaunchLinks::failed, &tellarion, [&tellarion](const QString &message) {
        qWarning().noquote() << "tellarion: launch links unavailable:" << message;
        tellarion.start();
    });
    QObject::connect(&links, &dev::LaunchLinks::handedOver, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    links.start(QApplication::arguments());
    return app.exec();
}
