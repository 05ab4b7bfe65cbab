// The entry point: the Qt application, then the application object, which
// restores the saved screens and settings and shows the first screen.
#include "shell/meetingApp_Tellarion_Android.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The browser engine, loaded later for the first web view, shares the
    // application's graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellarion"));
    QApplication::setOrganizationName(QStringLiteral("Tellarion"));
    QApplication::setApplicationVersion(QStringLiteral(TELL_VERSION));

    meetingApp_Tellarion_Android tellarion;
    tellarion.start();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        tellarion.handleInvoke(args.at(1)); // a launch link given on the command line
    return app.exec();
}
