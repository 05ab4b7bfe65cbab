/*
 * Checks small services of the application object one by one: camera choice, tablet density,
 * tutorial pictures, and the built-in and stored settings. The pure rules run from data tables,
 * while the others build an app over a temporary folder with its window hidden. Synthetic cameras
 * and the settings path are shared by the whole process, so each test that depends on them sets
 * them before it reads anything. The main at the end names the organization and application first,
 * because settings are looked up under those names.
 */
#include "shell/AppConfig.h"
#include "shell/CameraChoice.h"
#include "shell/RetinaDPI.h"
#include "shell/TutorialPictures.h"
#include "shell/meetingApp_Tellarion_Android.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Positions = QStringList;

namespace {
const QString Front = QStringLiteral("front");
const QString Back = QStringLiteral("back");
const QString Unknown;
} // namespace

class TestAppServices : public QObject {
    Q_OBJECT
private slots:
    void cameraForAPosition_data()
    {
        QTest::addColumn<Positions>("cameras");
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("chosen");
        QTest::addRow("front asked, front present") << Positions{Back, Front} << 0 << "front" << 1;
        // Indexes 1 and 2 both match, and the lower one wins.
        QTest::addRow("first of two matching cameras") << Positions{Unknown, Back, Back} << 0 << "back" << 1;
        QTest::addRow("only a back camera: the default one") << Positions{Unknown, Back} << 0 << "front" << 0;
        // No front camera exists, so default index 1 is returned even though index 0 is there too.
        QTest::addRow("no match falls back to the default, not the first") << Positions{Back, Unknown} << 1 << "front"
                                                                            << 1;
        // A default of -1 means none is named, and with cameras present the answer is then 0.
        QTest::addRow("no default named: the first camera") << Positions{Back, Back} << -1 << "front" << 0;
        QTest::addRow("an unknown position text: the default") << Positions{Front, Back} << 1 << "side" << 1;
        // With an empty list there is nothing to fall back to, so the result is -1 and callers
        // must check for it.
        QTest::addRow("no camera at all") << Positions{} << -1 << "front" << -1;
    }
    void cameraForAPosition()
    {
        QFETCH(Positions, cameras);
        QFETCH(int, defaultIndex);
        QFETCH(QString, position);
        QFETCH(int, chosen);
        QCOMPARE(shell::chooseCamera(cameras, defaultIndex, position), chosen);
    }

    void getCameraFromTheCameraList()
    {
        QTemporaryDir dir;
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        meetingApp_Tellarion_Android app(o);
        media::CameraDevices::setSynthetic(media::CameraDevices::parse("pattern:Desk;pattern:Selfie:front"));
        QVERIFY(app.hasCamera());
        QCOMPARE(app.getCamera("front")->id, QString("Selfie"));
        // Neither camera was declared as a back one, so the request falls back to Desk, the first
        // in the list.
        QCOMPARE(app.getCamera("back")->id, QString("Desk"));
        // An empty list simulates a device without cameras; it is not the same as std::nullopt
        // below, which removes the override.
        media::CameraDevices::setSynthetic(QList<media::CameraDevice>{});
        QVERIFY(!app.hasCamera());
        QVERIFY(!app.getCamera("front"));
        media::CameraDevices::setSynthetic(std::nullopt);
    }

    void tabletDensity_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("dpi");
        QTest::addRow("a large iPad is 320") << "iPhone OS 6.1 iPad3,4" << QSize(2048, 1536) << 320;
        QTest::addRow("tall but narrow iPad is 320") << "iPad" << QSize(1536, 2048) << 320;
        QTest::addRow("a small iPad keeps the toolkit's value") << "iPad2,1" << QSize(1024, 768) << 160;
        // The limit is exclusive: 2000 by 2000 keeps 160, while 2048 on either side gives 320.
        QTest::addRow("exactly 2000 is not more than 2000") << "iPad" << QSize(2000, 2000) << 160;
        QTest::addRow("a large Android tablet keeps the toolkit's value") << "Android 4.2" << QSize(2560, 1600) << 240;
    }
    void tabletDensity()
    {
        QFETCH(QString, os);
        QFETCH(QSize, screen);
        QFETCH(int, dpi);
        // The value classify() should hand back when it makes no change, so 240 in the Android row
        // shows that its size of 2560 was ignored.
        const int toolkit = os.startsWith(QLatin1String("Android")) ? 240 : 160;
        QCOMPARE(RetinaDPI::classify(os, screen, toolkit), dpi);
    }

    void eightTutorialPagesAtTheTutorialSize()
    {
        QTemporaryDir dir;
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        meetingApp_Tellarion_Android app(o);
        const QSize size(app.n_TutorialWidth(), app.n_TutorialHeight());
        QCOMPARE(size, QSize(2434, 1266));
        QList<QImage> pages;
        for (int n = 1; n <= 8; ++n) {
            const QImage page = app.img_Tutorial(n);
            QCOMPARE(page.size(), size);
            // QImage compares picture content, so with eight pages 28 pairs are checked and a page
            // served twice is caught.
            for (const QImage &earlier : pages)
                QVERIFY2(earlier != page, qPrintable(QStringLiteral("page %1 repeats an earlier one").arg(n)));
            pages << page;
        }
        // Pages count from 1 to 8; a number just outside gives a null image rather than the
        // nearest page.
        QVERIFY(app.img_Tutorial(0).isNull());
        QVERIFY(app.img_Tutorial(9).isNull());
    }

    void builtInDefaults()
    {
        QTemporaryDir dir;
        // Points user settings at an empty folder before load() reads them, so values stored on
        // the machine cannot replace the defaults under test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        const AppConfig c = AppConfig::load();
        QCOMPARE(c.headsetWarn, QStringLiteral("If you will be transmitting audio, use of a headset is highly recommended."));
        QCOMPARE(c.connectionLost, QStringLiteral("Connection lost. To reconnect:\n1) If you used an email invitation, "
                                                  "launch the\nlink again using your web browser - or, \n2) Enter your "
                                                  "key, then click Submit."));
        QCOMPARE(c.leftPanelSize, 350);
        QCOMPARE(c.osTopPadding, 0);
        QVERIFY(c.enablePortrait);
        QCOMPARE(c.aspectRatio, QStringLiteral("any"));
        QVERIFY(c.dashboardAddress().startsWith(QLatin1String("https://")));
        QVERIFY(c.dataServerGateway().startsWith(QLatin1String("https://")));
        QVERIFY(c.dataServerGateway().endsWith(QLatin1String("/amfphp/gateway.php")));
    }

    void hostNamesAreSettings()
    {
        QTemporaryDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        {
            // The inner block ends before the app is built: QSettings writes its pending values
            // when destroyed, and the app must find them stored.
            QSettings s;
            s.setValue(QStringLiteral("shell/dashboardHost"), QStringLiteral("dash.example.net"));
            s.setValue(QStringLiteral("shell/dataServerHost"), QStringLiteral("data.example.net"));
            s.setValue(QStringLiteral("shell/linkScheme"), QStringLiteral("acmemeet"));
        }
        QTemporaryDir data;
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = data.path();
        o.showWindow = false;
        meetingApp_Tellarion_Android app(o);
        QCOMPARE(app.s_DashboardDomain(), QStringLiteral("https://dash.example.net"));
        QCOMPARE(app.s_dataServer(), QStringLiteral("https://data.example.net/amfphp/gateway.php"));
        // Expects the dashboard's bare host without a scheme, not the data server's.
        QCOMPARE(app.s_DataDomain(), QStringLiteral("dash.example.net"));
        QCOMPARE(app.config().linkScheme, QStringLiteral("acmemeet"));
    }
};

// Written out instead of QTEST_MAIN so that both names are set before the first test. A QSettings
// built without arguments, as in the test above, takes its location from them.
int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tellarion-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("app-services"));
    TestAppServices t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_AppServices.moc"
