// The unmodified app in the scripted standard meeting, driven as a person
// would: the host opens the whiteboard with its three shapes, the guest picks
// the Rectangle button that the account's tool list keeps and drags out a
// rectangle; the server draws it from one "p" and every client gets it.
#include "BoardService.h"
#include "ServerSharedObject.h"
#include "StandardRun.h"

#include <QImage>

using apptest::StandardRun;

namespace {

// Blue pixels (the board's default outline is 0x1F4E9E, the seeded
// rectangle's next to it) in a grab of the main window.
int bluePixels(StandardRun &run, const QString &file)
{
    if (!run.app.drive("grab " + file).startsWith(u"grabbed"))
        return -1;
    const QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            n += qBlue(row[x]) > qRed(row[x]) + 60 && qBlue(row[x]) > qGreen(row[x]) + 30 && qBlue(row[x]) > 80;
    }
    return n;
}

int shapesOnPage(StandardRun &run)
{
    int n = 0;
    for (const amf::Member &m : run.meeting().board()->page(QStringLiteral("4242"), 0)->slotList())
        n += !m.first.contains(u'.');
    return n;
}

} // namespace

class TestStandardWhiteboard : public QObject {
    Q_OBJECT
private slots:
    void guestDrawsOnTheHostsWhiteboard()
    {
        StandardRun run;
        QVERIFY(run.start());
        DRIVE(run, "wait vg_Wait 10000", "shown vg_Wait");
        DRIVE(run, "wait MeetingLoading 40000", "shown MeetingLoading");
        const QString joined = run.join(QStringLiteral("Gus Guest"));
        QVERIFY2(joined.isEmpty(), qPrintable(joined));
        // "openAfter": the host enters the whiteboard after the first joining.
        DRIVE(run, "wait WhiteboardView 60000", "shown WhiteboardView");
        QCOMPARE(shapesOnPage(run), 3);
        DRIVE(run, "wait rect", "shown rect");
        DRIVE(run, "gone poly 0", "gone poly"); // not in the account's list
        QVERIFY(QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots")));
        const QString shot = QStringLiteral(TELL_BINARY_DIR "/screenshots/standard-whiteboard.png");
        QTRY_VERIFY_WITH_TIMEOUT(bluePixels(run, shot) > 400, 10000); // the seeded rectangle's outline
        const int before = bluePixels(run, shot);
        DRIVE(run, "click rect", "clicked rect");
        DRIVE(run, "drag scr_Main 300,300 420,380", "dragged scr_Main");
        QTRY_COMPARE_WITH_TIMEOUT(shapesOnPage(run), 4, 10000);
        QCOMPARE(run.meeting().board()->log().count(QStringLiteral("p")), 1);
        // The new 120 by 80 rectangle drawn from the server's slots: its outline adds
        // blue pixels (the picture stays with the build's screenshots).
        QTRY_VERIFY_WITH_TIMEOUT(bluePixels(run, shot) > before + 300, 10000);
        run.app.stop();
    }
};

QTEST_MAIN(TestStandardWhiteboard)
#include "tst_StandardWhiteboard.moc"
