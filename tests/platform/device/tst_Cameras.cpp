// The camera list comes from its module, loaded on the first call: the app
// itself does not link the multimedia libraries.
#include "device/Cameras.h"

#include <QFile>
#include <QtTest>

namespace {
QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type >= QtWarningMsg)
        g_warnings << text;
}
} // namespace

class tst_Cameras : public QObject {
    Q_OBJECT
private slots:
    void listsThroughTheModule()
    {
        // Not loaded before the first call.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6Multimedia"));

        const QtMessageHandler previous = qInstallMessageHandler(collect);
        int defaultIndex = -2;
        const QList<dev::CameraEntry> cameras = dev::Cameras::list(&defaultIndex);
        qInstallMessageHandler(previous);
        QVERIFY2(!g_warnings.join('\n').contains("camera module not loaded"), qPrintable(g_warnings.join('\n')));
        QVERIFY(defaultIndex >= -1 && defaultIndex < int(cameras.size()));
        for (const dev::CameraEntry &c : cameras)
            QVERIFY(!c.id.isEmpty());

        maps.seek(0);
        QVERIFY(maps.readAll().contains("libQt6Multimedia")); // now it is
    }
};

QTEST_GUILESS_MAIN(tst_Cameras)
#include "tst_Cameras.moc"
