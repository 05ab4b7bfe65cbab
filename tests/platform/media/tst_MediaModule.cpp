// The media module missing (a broken install): the app's media calls give
// nothing and say why, and synthetic device lists still work. This program
// links only what the app links of the media layer.
#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/MediaModule.h"
#include "media/MicrophoneDevices.h"
#include "media/VideoInput.h"

#include <QtTest>

class tst_MediaModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("TELL_MEDIA_MODULE", "/nonexistent/libtell_media_module.so"); }

    void missingModuleGivesNoDevicesAndSaysWhy()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^media: module not loaded: .*/nonexistent/libtell_media_module.so"));
        QVERIFY(!media::MediaModule::factory());
        QVERIFY(!media::MediaModule::isLoaded());
        QVERIFY2(media::MediaModule::error().contains("/nonexistent/libtell_media_module.so"),
                 qPrintable(media::MediaModule::error()));
        // Tried once: later calls neither load again nor warn again.
        QTest::failOnWarning(QRegularExpression("module not loaded"));
        QVERIFY(media::CameraDevices::available().isEmpty());
        QVERIFY(!media::CameraDevices::hasCamera());
        QVERIFY(!media::MicrophoneDevices::hasMicrophone());
        QVERIFY(!media::MicrophoneDevices::makeDefault());
    }

    void syntheticListsNeedNoModule()
    {
        media::CameraDevices::setSynthetic(media::CameraDevices::parse("pattern:Desk;pattern:Selfie:front"));
        media::MicrophoneDevices::setSynthetic(QStringLiteral("tone"));
        const auto restore = qScopeGuard([] {
            media::CameraDevices::setSynthetic(std::nullopt);
            media::MicrophoneDevices::setSynthetic(std::nullopt);
        });
        QCOMPARE(media::CameraDevices::choose("front")->id, QStringLiteral("Selfie"));
        QVERIFY(media::MicrophoneDevices::hasMicrophone());
        // Making one needs the module.
        QVERIFY(!media::CameraDevices::make(*media::CameraDevices::choose("front")));
        QVERIFY(!media::MicrophoneDevices::makeDefault());
    }
};

QTEST_MAIN(tst_MediaModule)
#include "tst_MediaModule.moc"
