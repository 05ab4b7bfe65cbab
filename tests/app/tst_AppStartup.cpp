/*
 * Starts the whole app in-process against a temporary data folder and a test keyring, then checks
 * which screen shows, which records are restored and what reaches the disk. Most tests own a
 * Device, which outlives the app objects made from it, so that calling start() twice on one Device
 * plays a restart. Screens of other subsystems are registered as plain views under their names,
 * which lets navigation be tested without them. Where saving, painting or the keyring finishes
 * later, the tests poll instead of checking once.
 */
#include "keychain/Keychain.h"
#include "FileStorageServer.h"
#include "session/FMSEndpoint.h"
#include "shell/services/SkinLoader.h"
#include "ui/ActionBar.h"
#include "shell/MessagePopup.h"
#include "entry/EntryScreens.h"
#include "entry/Welcome.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "storage/Storage.h"
#include "ui/MainWindow.h"
#include "ui/SavedState.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace {
using App = meetingApp_Tellarion_Android;

// Screens of other subsystems, by the class names the start-up compares.
const QStringList kOtherScreens{QStringLiteral("com.brevaxis.views.TranscriptHorizontal"), QStringLiteral("Webcams"),
                                QStringLiteral("MeetingAutoJoin"), QStringLiteral("kv3.views.VTL"),
                                QStringLiteral("ExhibitViewer"), QStringLiteral("Register")};

// One data folder and one keyring entry set across the runs of a test.
struct Device {
    QTemporaryDir dir;
    // The process id in the name keeps two test processes running at the same time from sharing
    // entries. Within one process each Device uses the same name.
    keychain::Keychain keys{QStringLiteral("tellarion-test-%1").arg(QCoreApplication::applicationPid())};

    std::unique_ptr<App> start()
    {
        // The app is handed a pointer to `keys`, so the Device must outlive it. The tests declare
        // the Device before the app, which destroys them in the right order.
        App::Options o;
        o.dataRoot = dir.path();
        o.keychain = &keys;
        o.showWindow = true;
        auto app = std::make_unique<App>(o);
        app->start();
        return app;
    }
    QByteArray savedBytes() const
    {
        QFile f(dir.filePath(QString::fromLatin1(ui::SavedState::kFileName)));
        // A missing file and one that cannot be opened both give empty bytes, so a check that
        // something is absent proves little unless the file is known to have content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The secret under `key` once the keyring answers with one.
    std::optional<QString> secret(const QString &key, const std::optional<QString> &expect)
    {
        // Reads again and again until the answer equals `expect` or about ten seconds pass, since
        // a write to the keyring may still be under way. The last answer is returned even without
        // a match, so the caller's QCOMPARE shows the value really found.
        std::optional<QString> got;
        [[maybe_unused]] const bool matched = QTest::qWaitFor([&] {
            bool done = false;
            keys.read(key, [&](base::Expected<std::optional<QString>> r) {
                // A failed read and a missing entry both end up as no value here.
                got = r.ok() ? *r : std::nullopt;
                done = true;
            });
            if (!QTest::qWaitFor([&] { return done; }, 5000))
                return false;
            return got == expect;
        }, 10000);
        return got;
    }
};
} // namespace

class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before an app exists, as the welcome screen's label is later compared with this
        // version.
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        entry::registerScreens();
        for (const QString &cls : kOtherScreens)
            ui::ViewRegistry::instance().add(cls, [cls] { return new ui::View(cls); });
    }

    // The settings record is compared as a whole, so a default that is added, dropped or changed
    // in the app fails here until this list follows.
    void firstRunShowsWelcomeAndWritesTheDefaults()
    {
        Device device;
        auto app = device.start();
        QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QCOMPARE(app->navigator()->length(), 1);
        const amf::Value defaults = amf::Value::record({
            {QStringLiteral("verifiedEmails"), amf::Value::list()},
            {QStringLiteral("usefrontcamera"), true},
            {QStringLiteral("username"), QString()},
            {QStringLiteral("usessl"), true},
            {QStringLiteral("defaultMeetingType"), QString()},
            {QStringLiteral("viewName"), QString()},
        });
        QVERIFY2(app->o_userSettings == defaults, qPrintable(app->o_userSettings.debugString()));
        QCOMPARE(app->o_accountSettings.keys(), QStringList());
        QCOMPARE(app->o_skinSettings.keys(), QStringList());
        // The seventh default, "password" "", lives in the keychain only.
        QCOMPARE(device.secret(QStringLiteral("password"), QString()), std::optional<QString>(QString()));
        app->save();
        const QByteArray saved = device.savedBytes();
        QVERIFY(saved.contains("usefrontcamera"));
        // Looks for the key name and not a value: the default password is empty, so only the name
        // could give away that it was written to the file.
        QVERIFY(!saved.contains("password"));
        // The first screen as the shell drives it.
        auto *welcome = qobject_cast<entry::Welcome *>(app->navigator()->activeView());
        QVERIFY(welcome);
        QCOMPARE(welcome->lbl_Version->text(), QStringLiteral("v9.8.7"));
    }

    void secondStartRestoresTheRecordsAndDropsMeetingScreens_data()
    {
        // `showing` is the screen on top when the app closes, and `kept` says whether the next
        // start must bring it back.
        QTest::addColumn<QString>("showing");
        QTest::addColumn<bool>("kept");
        QTest::addRow("deposition screen is dropped") << "com.brevaxis.views.TranscriptHorizontal" << false;
        QTest::addRow("webcams is dropped") << "Webcams" << false;
        QTest::addRow("join splash is dropped") << "MeetingAutoJoin" << false;
        QTest::addRow("desktop share is dropped") << "kv3.views.VTL" << false;
        QTest::addRow("a form is dropped") << "Register" << false;
        QTest::addRow("saved-file viewer comes back") << "ExhibitViewer" << true;
    }
    void secondStartRestoresTheRecordsAndDropsMeetingScreens()
    {
        QFETCH(QString, showing);
        QFETCH(bool, kept);
        Device device;
        {
            // The inner scope destroys the first app before the second starts on the same Device,
            // as a real restart would.
            auto app = device.start();
            app->o_userSettings.set(QStringLiteral("lastDepoKey"), QStringLiteral("K-4711"));
            app->o_accountSettings = amf::Value::record({{QStringLiteral("Acc_ID"), 7},
                                                         {QStringLiteral("Acc_DateMask"), QStringLiteral("MM/DD/YYYY")}});
            app->o_skinSettings.set(QStringLiteral("chromeColor"), QStringLiteral("0x123456"));
            // Leaves two screens on the stack, Welcome and the one under test, which is why the
            // kept case below expects a length of 2.
            app->navigator()->pushView(showing, QStringLiteral("data of the screen"));
            app->window()->close(); // the app closes: the state is saved
        }
        auto app = device.start();
        // The last key went to the keychain, not to the saved record.
        QVERIFY(!app->o_userSettings.contains(u"lastDepoKey"));
        // Searches the raw file as well, since a key missing from the restored record could still
        // have been written to disk.
        QVERIFY(!device.savedBytes().contains("K-4711"));
        QCOMPARE(app->o_accountSettings.get(u"Acc_ID").toInt(), 7);
        QCOMPARE(app->o_accountSettings.get(u"Acc_DateMask").toString(), QStringLiteral("MM/DD/YYYY"));
        // The skin record survives only in the kept case, where the first screen is not made
        // again.
        if (kept) {
            QCOMPARE(app->o_skinSettings.get(u"chromeColor").toString(), QStringLiteral("0x123456"));
            QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("ExhibitViewer"));
            QCOMPARE(app->navigator()->length(), 2);
            QCOMPARE(app->navigator()->activeView()->data().toString(), QStringLiteral("data of the screen"));
        } else {
            QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("Welcome"));
            QCOMPARE(app->navigator()->length(), 1);
            auto *welcome = qobject_cast<entry::Welcome *>(app->navigator()->activeView());
            QVERIFY(welcome);
            // Polls because the key comes back from the keychain, which may answer after start()
            // has returned.
            QTRY_COMPARE(welcome->yourToken_ti->text(), QStringLiteral("K-4711"));
            QCOMPARE(app->o_skinSettings.keys(), QStringList()); // the first screen empties it when made
        }
    }

    void storedRecordIsUsedUnchanged()
    {
        Device device;
        {
            auto app = device.start();
            // This is one of the first-run defaults. Once a stored record exists, the next start
            // must not fill it in again.
            app->o_userSettings.remove(u"usefrontcamera");
            app->save();
        }
        auto app = device.start();
        QVERIFY(!app->o_userSettings.contains(u"usefrontcamera"));
        // Shows that the stored record was really loaded, as an empty record would also lack the
        // key removed above.
        QVERIFY(app->o_userSettings.contains(u"usessl"));
    }

    void passwordsGoToTheKeychainNeverToTheFile()
    {
        // Tries three ways a password could reach the file: through the setter, written straight
        // into the settings record, and nested in the data of an open screen.
        Device device;
        {
            auto app = device.start();
            app->setUserSetting(QStringLiteral("password"), QStringLiteral("hunter2-registration"));
            // A part that writes a password into the plain record directly.
            app->o_userSettings.set(QStringLiteral("localPassword"), QStringLiteral("reporter-pw-99"));
            app->navigator()->pushView(QStringLiteral("ExhibitViewer"),
                                       amf::Value::record({{QStringLiteral("password"), QStringLiteral("in-screen-data-77")}}));
            app->save();
            // Saving also takes the password out of the record in memory, not just out of what is
            // written.
            QVERIFY(!app->o_userSettings.contains(u"localPassword"));
        }
        const QByteArray saved = device.savedBytes();
        // The three checks below would pass on an empty file, so first make sure that something
        // was saved.
        QVERIFY(!saved.isEmpty());
        QVERIFY(!saved.contains("hunter2"));
        QVERIFY(!saved.contains("reporter-pw-99"));
        QVERIFY(!saved.contains("in-screen-data-77"));
        // The two passwords must still be readable from the keychain, so dropping them altogether
        // would not pass.
        QCOMPARE(device.secret(QStringLiteral("password"), QStringLiteral("hunter2-registration")),
                 std::optional<QString>(QStringLiteral("hunter2-registration")));
        QCOMPARE(device.secret(QStringLiteral("localPassword"), QStringLiteral("reporter-pw-99")),
                 std::optional<QString>(QStringLiteral("reporter-pw-99")));
        auto app = device.start();
        QVERIFY(!app->o_userSettings.contains(u"password"));
    }

    void aSettingsChangeReachesTheDeviceWithoutAnExplicitSave()
    {
        Device device;
        auto app = device.start();
        app->setUserSetting(QStringLiteral("name"), QStringLiteral("Ann Example"));
        // No save() is called here. The change has to reach the file by itself within the time
        // QTRY_VERIFY polls.
        QTRY_VERIFY(device.savedBytes().contains("Ann Example"));
    }

    // A first start writes nothing before its first frame; its records are
    // saved once the frame is painted, and a change made at once is on the
    // device when the app closes, even before that.
    void firstStartSavesAfterItsFirstFrameAndAnEarlyChangeSurvivesClosing()
    {
        {
            Device device;
            auto app = device.start();
            // These checks come straight after start() with no wait in between. Any call that runs
            // the event loop here could let the frame be painted and the held saves go out.
            QVERIFY(app->savedState()->requestedSavesHeld());
            QVERIFY(device.keys.jobsHeld()); // the start's keychain jobs wait too
            QVERIFY(device.savedBytes().isEmpty());
            QVERIFY(QDir(device.dir.path()).entryList(QDir::Files).isEmpty());
            QTRY_VERIFY(app->window()->hasPaintedFirstFrame());
            QTRY_VERIFY(device.savedBytes().contains("usefrontcamera"));
            QVERIFY(!app->savedState()->requestedSavesHeld());
            QVERIFY(!device.keys.jobsHeld());
            QCOMPARE(device.secret(QStringLiteral("password"), QString()), std::optional<QString>(QString()));
        }
        // A fresh Device, so the file is missing again and the second half also begins as a first
        // start.
        Device device;
        auto app = device.start();
        app->setUserSetting(QStringLiteral("name"), QStringLiteral("Right After Start"));
        QVERIFY(device.savedBytes().isEmpty());
        // Closing must write the held change at once: the next check does not poll.
        app->window()->close();
        QVERIFY(device.savedBytes().contains("Right After Start"));
        // Ends the first app before another one opens the same folder.
        app.reset();
        auto again = device.start();
        QCOMPARE(again->o_userSettings.get(u"name").toString(), QStringLiteral("Right After Start"));
        QCOMPARE(again->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }

    void unreadableSettingsFileIsMovedAsideAndReported()
    {
        Device device;
        storage::Storage store(device.dir.path());
        static const char raw[] = "\x0a\x0b\x01\x99\x99\x99 not a saved state";
        // `raw` is an array, so sizeof gives its full length, and the 1 taken off is the
        // terminating zero.
        const QByteArray garbage(raw, sizeof raw - 1);
        QVERIFY(store.writeFile(QString::fromLatin1(ui::SavedState::kFileName), garbage).ok());
        // Builds the app by hand instead of through device.start(), because the spy has to be
        // attached before start() reports the problem.
        App::Options o;
        o.dataRoot = device.dir.path();
        o.keychain = &device.keys;
        auto app = std::make_unique<App>(o);
        QSignalSpy problem(app.get(), &App::settingsProblem);
        app->start();
        // Checked without waiting, so the report has to come during start() itself.
        QCOMPARE(problem.count(), 1);
        QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(app->o_userSettings.get(u"usessl").toBool()); // defaults used
        // Exactly one file set aside is expected, and its content is compared with the original
        // bytes below.
        const QStringList aside = QDir(device.dir.path()).entryList({QStringLiteral("ViewState.dat.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(device.dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage); // nothing overwritten
        auto *popup = app->window()->findChild<MessagePopup *>();
        QVERIFY(popup && popup->isOpen());
        QVERIFY(popup->lbl_Message->text().contains(QStringLiteral("could not be read")));
        // Over the laid-out first screen, in the middle of the screen stack.
        const QSize stack = app->navigator()->size();
        QCOMPARE(stack, app->window()->size());
        // Polls until the popup is laid out. The one pixel of slack covers integer rounding: a box
        // filling a width of 400 has its centre at 199, while 400 / 2 is 200.
        QTRY_VERIFY(qAbs(popup->geometry().center().x() - stack.width() / 2) <= 1);
        QVERIFY(qAbs(popup->geometry().center().y() - stack.height() / 2) <= 1);
    }

    void exitAppAndJoinSplash()
    {
        Device device;
        auto app = device.start();
        // The splash takes the place of Welcome and is not pushed on top of it, so the length
        // stays 1.
        app->announce(QString::fromLatin1(ApplicationEvent::AUTOJOIN_STARTED));
        QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("MeetingAutoJoin"));
        QCOMPARE(app->navigator()->length(), 1);
        app->announce(QString::fromLatin1(ApplicationEvent::AUTOJOIN_STARTED)); // repeated: left alone
        QCOMPARE(app->navigator()->length(), 1);
        // Builds a stack of three screens, so that leaving has to clear all of them and not just
        // the top one.
        app->navigator()->pushView(QStringLiteral("Webcams"));
        app->navigator()->pushView(QStringLiteral("kv3.views.VTL"));
        app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        QCOMPARE(app->navigator()->length(), 1);
        QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(!app->o_MediaServer);
    }

    void leavingAMeetingDropsTheEndpoint_data()
    {
        // Both ways out of a meeting must leave the same state behind. Only the lost connection
        // also tells the user.
        QTest::addColumn<bool>("connectionLost");
        QTest::addRow("ExitApp") << false;
        QTest::addRow("every address failed") << true;
    }
    void leavingAMeetingDropsTheEndpoint()
    {
        QFETCH(bool, connectionLost);
        Device device;
        auto app = device.start();
        // QPointer turns null when the object is deleted, which lets the test see the endpoint go
        // while the app is still alive.
        QPointer<FMSEndpoint> endpoint = new FMSEndpoint(app.get(), amf::Value::record(), app.get());
        app->o_MediaServer = endpoint;
        app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        app->navigator()->pushView(QStringLiteral("Webcams"));
        if (connectionLost)
            app->connectionFailed();
        else
            app->announceApplicationEvent(QString::fromLatin1(ApplicationEvent::EXIT_APP)); // as the endpoint does
        // The app's own pointer must be cleared at once, while the deletion further down may come
        // later and is polled for.
        QVERIFY(!app->o_MediaServer);
        QCOMPARE(app->navigator()->length(), 1);
        QCOMPARE(app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QTRY_VERIFY(endpoint.isNull());
        auto *popup = app->window()->findChild<MessagePopup *>();
        // Checks both directions: a popup after a lost connection and none after an ordinary exit.
        QCOMPARE(popup != nullptr, connectionLost);
        if (popup)
            QCOMPARE(popup->lbl_Message->text(), app->s_connectionLost());
    }

    void accountSkinColoursTheActionBarAndIsRestored()
    {
        testpeer::FileStorageServer server;
        QVERIFY(server.listen());
        // Each rule holds two colours, and the test expects the first of each: 0x112233 as the
        // bar's chromeColor and 0xFFFF00 as its text colour, which appears in the style sheet as
        // #ffff00.
        server.addFile(QStringLiteral("/acme/customSkin.css"),
                       ".menuBar { color: 0x112233,0x445566 } .label { color: 0xFFFF00,0x333333 }");
        Device device;
        {
            auto app = device.start();
            // The spy and the skin path both have to be in place before loadSkin().
            QSignalSpy loaded(app->skinLoader(), &shell::SkinLoader::loaded);
            app->s_domainSkinPath = server.url(QStringLiteral("/acme/"));
            app->loadSkin();
            QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
            ui::ActionBar *bar = app->navigator()->actionBar();
            QCOMPARE(bar->style(QStringLiteral("chromeColor")).toString(), QStringLiteral("0x112233"));
            QCOMPARE(bar->style(QStringLiteral("color")).toString(), QStringLiteral("0xFFFF00"));
            QVERIFY(bar->styleSheet().contains(QStringLiteral("#ffff00")));
            app->navigator()->pushView(QStringLiteral("ExhibitViewer")); // so the first screen is not made again
            app->save();
        }
        auto app = device.start(); // the restored skin record colours the bar at completion
        // The skin is not loaded again in this run, so the colour can only come from the saved
        // record.
        QCOMPARE(app->navigator()->actionBar()->style(QStringLiteral("chromeColor")).toString(), QStringLiteral("0x112233"));
    }

    void originalViewIgnoresTheLoadingScreens_data()
    {
        // `stored` is what originalView() must return after `assigned` was set on top of Welcome.
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("stored");
        QTest::addRow("a screen is stored") << "MeetingList" << "MeetingList";
        QTest::addRow("MeetingLoading is ignored") << "kv3.views.MeetingLoading" << "Welcome";
        QTest::addRow("DepositionLoading is ignored") << "DepositionLoading" << "Welcome";
    }
    void originalViewIgnoresTheLoadingScreens()
    {
        QFETCH(QString, assigned);
        QFETCH(QString, stored);
        App::Options o;
        QTemporaryDir dir;
        o.dataRoot = dir.path();
        // Only the property is tested, so the app is neither shown nor started and gets no
        // keychain.
        o.showWindow = false;
        App app(o);
        // Gives the property a known value first, so that an ignored assignment shows as Welcome
        // still being there.
        app.setOriginalView(QStringLiteral("Welcome"));
        app.setOriginalView(assigned);
        QCOMPARE(app.originalView(), stored);
    }

    void screenshotOfTheFirstScreen()
    {
        Device device;
        auto app = device.start();
        // Waits until the window is on screen, so that the picture is taken of a window that has
        // been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QCOMPARE(app->window()->size(), QSize(ui::MainWindow::kDefaultWidth, ui::MainWindow::kDefaultHeight));
        const QImage shot = app->window()->grab().toImage();
        // The grabbed image is measured in device pixels: at a ratio of 2 a window of 400 by 800
        // gives 800 by 1600.
        QCOMPARE(shot.size(), app->window()->size() * app->window()->devicePixelRatio());
        // Something is drawn: the picture is not one flat colour.
        const QRgb corner = shot.pixel(0, 0);
        bool varied = false;
        // Samples every seventh pixel in both directions and stops at the first that differs from
        // the corner, which is enough to rule out a blank window.
        for (int y = 0; y < shot.height() && !varied; y += 7)
            for (int x = 0; x < shot.width() && !varied; x += 7)
                varied = shot.pixel(x, y) != corner;
        QVERIFY(varied);
        const QString out = QStringLiteral(TELL_BINARY_DIR "/screenshots/first-screen.png");
        QVERIFY(QDir().mkpath(QFileInfo(out).path()));
        QVERIFY(shot.save(out));
        // Reads the file back, as a successful save() alone does not show that the picture can be
        // loaded again.
        QVERIFY(QImage(out).size() == shot.size());
    }
};

// Creates the application object and runs the slots. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAppStartup)
#include "tst_AppStartup.moc"
