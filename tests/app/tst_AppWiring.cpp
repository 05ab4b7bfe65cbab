// The application object as the host of the layers it holds: the web-service
// client's texts, cache and data server against the test gateway, a media-
// server endpoint whose every address fails, the saved-transcript store and
// the export's share sheet, and the action bar's title restyled by the skin.
#include "ClosedPort.h"
#include "TestGateway.h"
#include "device/KeepAwake.h"
#include "device/ShareSheet.h"
#include "remoting/RemotingClient.h"
#include "rtmp/ConnectionSettings.h"
#include "session/FMSEndpoint.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "storage/Storage.h"
#include "transcript/MobileLineObject.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptExport.h"
#include "ui/ActionBar.h"
#include "ui/MainWindow.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
using App = meetingApp_Tellarion_Android;

// The application over a throw-away data folder, not started (the keychain
// is never asked), its window shown offscreen.
struct AppRig {
    // Members are destroyed in reverse order, so the app goes before its data folder is removed.
    // Keep dir above app.
    QTemporaryDir dir;
    std::unique_ptr<App> app;

    AppRig()
    {
        // A plain first screen: the real one reads the process's transcript store.
        ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        // The options keep the app from showing its window, so it is shown here. shownTitle grabs
        // painted pixels and needs it visible.
        app->window()->show();
    }
};

using testloopback::closedPort;

// What the screen shows of the bar's title, as painted into the window.
QImage shownTitle(ui::ActionBar *bar)
{
    QTest::qWait(50); // the repaint that a style change asks for
    QWidget *window = bar->window();
    // grabWindow takes a rectangle in the window's coordinates, so the label's own origin is
    // mapped into them first.
    const QRect r(bar->titleLabel()->mapTo(window, QPoint(0, 0)), bar->titleLabel()->size());
    return window->screen()->grabWindow(window->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
}

// The title's pixels of one colour (within a small tolerance).
int pixelsOf(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Each channel must differ by less than 40: for blue (0,
            // 0, 255), a pixel of (30, 30, 230) counts, while (0, 0, 215), exactly 40 off, does
            // not. Glyph edges blended far into the background are thus left out.
            n += qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                 && qAbs(c.blue() - color.blue()) < 40;
        }
    return n;
}
} // namespace

// The slots work on process-wide state: the web-service client and endpoint, the address remap,
// the clock, the share sheet and the storage root. A slot that sets one of these puts it back at
// its end, after its app is gone, and a new slot has to do the same.
class TestAppWiring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registered once, before the first slot runs, to give the endpoint test a second screen
        // to push over Welcome.
        ui::ViewRegistry::instance().add(QStringLiteral("test.Screen"), [] { return new ui::View(QStringLiteral("test.Screen")); });
    }

    void webServiceFaultsShowTheAppsTexts_data()
    {
        QTest::addColumn<QString>("faultString"); // empty: the gateway cannot be reached
        QTest::addColumn<QString>("message");     // the notice's text, or its start for "Send failed"
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("host");
        QTest::addRow("administrator refusal")
            << "Method access blocked by beforeFilter in Admin class"
            << "Only a meeting administrator may do this. Log in as an administrator and try again." << true << false;
        QTest::addRow("host refusal") << "Method access blocked by beforeFilter in Host class"
                                      << "Only the meeting host may do this. Log in as the host and try again."
                                      << false << true;
        QTest::addRow("unreachable gateway")
            << ""
            << "The meeting server could not be reached. Check your network connection and try again.\n\n"
               "Error Details: #Channel.Connect.Failed"
            << false << false;
    }
    // Runs once per row. The scripted fault travels from the gateway through the client to
    // AMFRemote, whose error event the listener collects. The text and the two flags are then read
    // from that one event.
    void webServiceFaultsShowTheAppsTexts()
    {
        QFETCH(QString, faultString);
        QFETCH(QString, message);
        QFETCH(bool, admin);
        QFETCH(bool, host);
        testgateway::TestGateway gateway;
        QVERIFY(gateway.listenLoopback());
        remoting::RemotingClient client;
        AMFRemote::setClient(&client);
        AppRig rig;
        QList<AMFErrorEvent> notices;
        // Serves only as the key under which the handler is registered and later removed. The
        // handler holds a reference to notices, so it must be removed before this slot returns.
        QObject listener;
        AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), &listener,
                                    [&](const AMFErrorEvent &e) { notices << e; });
        gateway.script(QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"),
                       testgateway::ScriptedAnswer::faultOf(QStringLiteral("E"), faultString, QStringLiteral("a#b")));
        // The data server decides where a call without a gateway goes.
        rig.app->setDataServerPrefix(QStringLiteral("http://"));
        // An empty fault string selects a loopback port with no listener, so the connection itself
        // fails. Otherwise the call reaches the scripted gateway.
        rig.app->setDataDomain(faultString.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(closedPort()) : gateway.domain());

        AMFRemote::call({}, QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"), {}, {QStringLiteral("acme")});
        // The answer comes in through the event loop, which this macro keeps running for up to ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 10000);
        if (faultString.isEmpty())
            QVERIFY2(notices[0].alertMsg.startsWith(message), qPrintable(notices[0].alertMsg));
        else
            QCOMPARE(notices[0].alertMsg, message);
        QCOMPARE(notices[0].adminClassError, admin);
        QCOMPARE(notices[0].hostClassError, host);
        // No recorded call in the unreachable row shows that the notice came from the failed
        // connection and not from the scripted fault.
        QCOMPARE(gateway.callsOf(QStringLiteral("getAccount")).size(), faultString.isEmpty() ? 0 : 1);
        AMFRemote::removeEventListeners(&listener);
        // Destroyed here and not at the end of the scope, so that the app goes while the client is
        // still set. The client is a local, so AMFRemote must let go of it before the slot
        // returns.
        rig.app.reset();
        AMFRemote::setClient(nullptr);
        AMFRemote::setAMFEndpoint({});
    }

    void theWebServiceHostLivesWithTheApp()
    {
        // Held by pointer so that the app can be destroyed halfway through the test.
        auto rig = std::make_unique<AppRig>();
        // The cast gives the address of the app's WebServiceHost part, which need not equal that
        // of the whole object. Comparing addresses proves identity, not just equal content.
        QCOMPARE(&AMFRemote::host(), static_cast<WebServiceHost *>(rig->app.get()));
        QCOMPARE(&AMFRemote::host().searchCache(), &rig->app->ar_searchCache);
        rig.reset();
        // Gone with the app: the built-in host answers again.
        QCOMPARE(AMFRemote::host().resourceText(QStringLiteral("myResources"), QStringLiteral("MeetingHost3512")),
                 QStringLiteral("This action needs a host login."));
    }

    void setEndpointMovesTheDataServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("global");
        // The prefix keeps its "://" and the domain keeps its port, here "acct.example.net:8443".
        // The path appears in neither, only in the global endpoint.
        QTest::addRow("a secure gateway with a port")
            << "https://acct.example.net:8443/amfphp/gateway.php" << "https://" << "acct.example.net:8443"
            << "https://acct.example.net:8443/amfphp/gateway.php";
        QTest::addRow("a plain gateway") << "http://acct.example.net/x/gateway.php" << "http://" << "acct.example.net"
                                         << "http://acct.example.net/x/gateway.php";
        // With an empty address the endpoint is built from the prefix in force, the domain the
        // slot sets beforehand and the path /amfphp/gateway.php.
        QTest::addRow("none: the current data server") << "" << "https://" << "dash.example.net"
                                                       << "https://dash.example.net/amfphp/gateway.php";
    }
    void setEndpointMovesTheDataServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QFETCH(QString, domain);
        QFETCH(QString, global);
        AppRig rig;
        rig.app->setDataDomain(QStringLiteral("dash.example.net"));
        // Created after setDataDomain, so the single signal counted below belongs to setEndpoint
        // alone, even where the prefix and the domain both change.
        QSignalSpy changed(rig.app.get(), &App::dataServerChanged);
        rig.app->setEndpoint(address);
        QCOMPARE(rig.app->s_DataServer_Prefix(), prefix);
        QCOMPARE(rig.app->s_DataDomain(), domain);
        QCOMPARE(AMFRemote::AMFEndpoint(), global);
        QCOMPARE(changed.count(), 1);
        AMFRemote::setAMFEndpoint({});
    }

    void everyAddressFailingLeavesTheMeetingWithTheConnectionLostText()
    {
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        rtmp::AddressRemap &remap = rtmp::ConnectionSettings::defaults().remap;
        const quint16 closed = closedPort();
        // Each protocol and port pair is redirected to the closed local port, so an attempt on any
        // of the five fails without leaving the machine.
        for (const auto &[protocol, port] : {std::pair{"rtmp", 1935}, {"rtmp", 80}, {"rtmpt", 80}, {"rtmpe", 1935}, {"rtmps", 443}})
            remap.add(QString::fromLatin1(protocol), quint16(port), QStringLiteral("localhost"), closed);
        {
            // The inner block destroys the app before the remap is cleared and the virtual clock
            // is taken away.
            AppRig rig;
            App &app = *rig.app;
            app.navigator()->pushView(QStringLiteral("test.Screen"));
            // QPointer turns null when the endpoint is deleted, which is how the wait below sees
            // that it has given up.
            QPointer<FMSEndpoint> endpoint = new FMSEndpoint(
                &app,
                amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"}, {"Meet_MSDefaultPort", "1935"},
                                    {"Meet_MSDomain", "ms.example.net"}, {"Meet_MSApplication", "meet"},
                                    {"EdgeMSDomain", "edge.example.net"}, {"UseEdgeOrigin", false}}),
                &app);
            endpoint->meetingID = 42;
            // The app holds the endpoint and has announced it before connect starts, so a failure
            // finds the app already wired to it.
            app.o_MediaServer = endpoint;
            app.announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
            endpoint->connect();
            // Each poll advances the virtual clock by one first-retry wait and then tests the
            // pointer, so retry delays cost no real time. The outer parentheses keep the comma
            // from splitting the macro's arguments.
            QTRY_VERIFY_WITH_TIMEOUT((clock.advance(FMSEndpoint::kFirstRetryWaitMs), endpoint.isNull()), 30000);
            QVERIFY(!app.o_MediaServer);
            // Two screens were on the stack before the failure. A length of one with Welcome
            // active shows that the pushed screen was removed.
            QCOMPARE(app.navigator()->length(), 1);
            QCOMPARE(app.navigator()->activeViewName(), QStringLiteral("Welcome"));
            auto *popup = app.window()->findChild<MessagePopup *>();
            QVERIFY(popup);
            QCOMPARE(popup->lbl_Message->text(), app.s_connectionLost());
            QVERIFY(!dev::KeepAwake::instance().keepAwake());
        }
        remap.clear();
        clk::Clock::install(nullptr);
    }

    void savedTranscriptsExportToTheDeviceShareSheet()
    {
        QTemporaryDir root;
        storage::Storage::setDefaultRoot(root.path()); // before the process's store is first made
        dev::ShareSheet sheet;
        QList<std::pair<QString, QString>> opened;
        // Records the file and its type in place of opening them, and reports success.
        sheet.setOpener([&](const QUrl &file, const QString &type) {
            opened.append({file.toLocalFile(), type});
            return true;
        });
        dev::ShareSheet::install(&sheet);
        {
            AppRig rig;
            SavedTranscripts *store = rig.app->st_Transcripts();
            QCOMPARE(store, &SavedTranscripts::shared());
            QCOMPARE(rig.app->st_Transcripts(), store);
            const QString id = store->createTranscript(
                QStringLiteral("Smith v. Jones"),
                {MobileLineObject(amf::Value::record({{"buffer", "Q. Where were you?"}, {"pagenum", 1}, {"linenum", 1},
                                                      {"timestamp", "10:00:01"}}))});
            QVERIFY(id.startsWith(QLatin1String("Depo_")));
            // The file lies under the default storage root, not in the rig's own data folder.
            QVERIFY(QFile::exists(root.filePath(SavedTranscripts::TRANSCRIPTS_FILE)));

            TranscriptExport exporter(storage::Storage(), rig.app->transcriptShareSheet());
            const auto path = exporter.runSaved(QStringLiteral("rtf"), *store, id, QString(), QRect());
            // error() is read only on failure, because the message argument may be evaluated even
            // when the check passes.
            QVERIFY2(path.ok(), qPrintable(path.ok() ? QString() : path.error()));
            QVERIFY(sheet.sheet());
            QVERIFY(sheet.sheet()->findChild<QLabel *>(QStringLiteral("title"))->text().contains(QLatin1String("Smith")));
            // click() runs its handlers before returning, so the recorded file can be compared at
            // once.
            sheet.sheet()->findChild<QPushButton *>(QStringLiteral("openIn"))->click();
            QCOMPARE(opened, (QList<std::pair<QString, QString>>{{*path, TranscriptExport::MIME_TYPE}}));
            QVERIFY(QFile(*path).size() > 0);
        }
        dev::ShareSheet::install(nullptr);
        storage::Storage::setDefaultRoot({});
    }

    void theTitleTakesEachNewSkinColourAndWeight()
    {
        AppRig rig;
        ui::ActionBar *bar = rig.app->navigator()->actionBar();
        // Wide letters at a large size leave plenty of solid stroke pixels to count.
        bar->setTitle(QStringLiteral("MMMM WWWW"));
        bar->setStyle(QStringLiteral("fontSize"), 22);
        // A black bar is far from both blue and red, so the background adds nothing to either
        // count.
        bar->setStyle(QStringLiteral("chromeColor"), QStringLiteral("0x000000"));
        QVERIFY(QTest::qWaitForWindowExposed(rig.app->window()));
        const QColor blue(0, 0, 255), red(255, 0, 0);
        rig.app->o_skinSettings.set(QStringLiteral("color"), QStringLiteral("0x0000FF"));
        // The new colour is asserted only after this call, which carries the stored skin setting
        // to the bar.
        rig.app->applySkin();
        QVERIFY(pixelsOf(shownTitle(bar), blue) > 20);
        QVERIFY(bar->titleLabel()->font().bold());

        rig.app->o_skinSettings.set(QStringLiteral("color"), QStringLiteral("0xFF0000"));
        rig.app->applySkin();
        // Set on the bar after the skin is applied, so it replaces the bold weight checked above.
        bar->setStyle(QStringLiteral("fontWeight"), QStringLiteral("normal"));
        const QImage title = shownTitle(bar);
        QVERIFY(pixelsOf(title, red) > 20);
        // Not one blue pixel may remain, so the old colour must be fully repainted. Both counts
        // come from the same grab.
        QCOMPARE(pixelsOf(title, blue), 0);
        QVERIFY(!bar->titleLabel()->font().bold());
    }
};

// Supplies main() with the application object that the widgets need, then runs the slots in their
// declared order.
QTEST_MAIN(TestAppWiring)
#include "tst_AppWiring.moc"
