// The canvas in the widget that shows it: real mouse and key events from Qt
// reach the stage, typing edits the text box that has the keyboard, and the
// Delete key edits text or deletes shapes depending on where the keyboard is.
#include "CanvasFixture.h"
#include "PictureDiff.h"
#include "clock/Clock.h"
#include "display/StageWidget.h"
#include "display/TextField.h"
#include "shapes/TextTool.h"

#include <QtTest>

using namespace markup;
using markup::testing::Fixture;
using markup::testing::differingPixels;

namespace {
int changes(const QStringList &log, const QString &id)
{
    return int(log.count("ShapePropsChanged:" + id));
}
} // namespace

class TestStageWidget : public QObject {
    Q_OBJECT

    struct Rig {
        Fixture f;
        clk::VirtualClock clock;
        StageWidget widget{f.stage};
        Rig()
        {
            f.stage.startFrames(clock, 16);
            widget.show();
        }
        void frames(int n) { clock.advance(16 * n); }
        void drag(QPoint from, QPoint to)
        {
            QTest::mousePress(&widget, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 3; ++i) {
                QTest::mouseMove(&widget, from + (to - from) * i / 3);
                frames(1);
            }
            QTest::mouseRelease(&widget, Qt::LeftButton, {}, to);
        }
        QImage shown()
        {
            frames(1);
            QCoreApplication::processEvents();
            return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
    };

private slots:
    void typingThroughTheWidget()
    {
        Rig r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.widget));
        QCOMPARE(r.widget.sizeHint(), QSize(420, 320));
        // Draw a box (stage 50,50 .. 250,110), then press inside it for the keyboard.
        r.f.board->setTool(Whiteboard::TEXT);
        r.drag({50, 50}, {250, 110});
        const QString id = r.f.board->selectedShapeID();
        auto *t = static_cast<TextTool *>(r.f.board->shape(id));
        QVERIFY(t);
        QCOMPARE(t->getShapeProperty("width").toInt(), 200);
        QTest::mouseClick(&r.widget, Qt::LeftButton, {}, QPoint(130, 80));
        QVERIFY(t->hasTextFocus());
        QCOMPARE(r.f.stage.focusedField(), t->textField());
        const QImage before = r.shown();
        r.f.takeLog();

        QTest::keyClicks(&r.widget, "Hi there");
        QCOMPARE(t->getShapeProperty("text").toString(), QString("Hi there"));
        QCOMPARE(changes(r.f.takeLog(), id), 8); // one record write per keystroke

        // Keys that change nothing write nothing: modifiers alone, shortcuts,
        // a Backspace or a Delete at the ends of the text, Escape.
        QTest::keyClick(&r.widget, Qt::Key_Shift);
        QTest::keyClick(&r.widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&r.widget, Qt::Key_Escape);
        QTest::keyClick(&r.widget, Qt::Key_Delete); // the cursor is at the end
        QTest::keyClick(&r.widget, Qt::Key_Home);
        QTest::keyClick(&r.widget, Qt::Key_Backspace);
        QTest::keyClick(&r.widget, Qt::Key_End);
        QCOMPARE(changes(r.f.takeLog(), id), 0);
        QCOMPARE(t->getShapeProperty("text").toString(), QString("Hi there"));

        // Forward-delete edits the text while the box has the keyboard; the
        // shape stays.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&r.widget, Qt::Key_Left);
        QTest::keyClick(&r.widget, Qt::Key_Delete);
        QTest::keyClick(&r.widget, Qt::Key_Backspace);
        QTest::keyClick(&r.widget, Qt::Key_Return);
        QCOMPARE(t->getShapeProperty("text").toString(), QString("Hi t\nre"));
        QVERIFY(r.f.board->doesShapeExist(id));
        const QStringList log = r.f.takeLog();
        QCOMPARE(changes(log, id), 3);
        QVERIFY(!log.join(' ').contains("ShapeDeleted"));

        // The widget shows the typed text inside the box.
        const QImage after = r.shown();
        QVERIFY2(differingPixels(before, after, QRect(56, 56, 190, 50)) > 30, "no text shown in the box");

        // A press elsewhere takes the keyboard away: typing goes nowhere and
        // Delete deletes the selected shapes.
        QTest::mouseClick(&r.widget, Qt::LeftButton, {}, QPoint(380, 290));
        QVERIFY(!t->hasTextFocus());
        QCOMPARE(r.f.stage.focusedField(), nullptr);
        QTest::keyClicks(&r.widget, "zz");
        QCOMPARE(t->getShapeProperty("text").toString(), QString("Hi t\nre"));
        r.drag({20, 20}, {300, 200}); // a band around the box
        QCOMPARE(r.f.board->selectedShapeID(), id);
        r.f.takeLog();
        QTest::keyClick(&r.widget, Qt::Key_Delete);
        QVERIFY(!r.f.board->doesShapeExist(id));
        QCOMPARE(r.f.takeLog(), QStringList({"ShapeDeleted:" + id, "selected_tool_ready"}));
        QVERIFY2(differingPixels(after, r.shown(), QRect(56, 56, 190, 50)) > 30, "the deleted box still shows");
    }

    // One text box has the keyboard at a time: pressing into a second box
    // takes it from the first, and typing edits only the second.
    void oneFieldHasTheKeyboard()
    {
        Rig r;
        r.f.board->setTool(Whiteboard::TEXT);
        r.drag({30, 30}, {180, 80});
        const QString first = r.f.board->selectedShapeID();
        r.f.board->setTool(Whiteboard::TEXT);
        r.drag({220, 150}, {380, 210});
        const QString second = r.f.board->selectedShapeID();
        QVERIFY(first != second);
        auto *a = static_cast<TextTool *>(r.f.board->shape(first));
        auto *b = static_cast<TextTool *>(r.f.board->shape(second));
        r.f.board->selectShapeByID(first);
        // Off the middle, where the border has its move handle.
        QTest::mouseClick(&r.widget, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::keyClicks(&r.widget, "one");
        r.f.board->selectShapeByID(second);
        QTest::mouseClick(&r.widget, Qt::LeftButton, {}, QPoint(250, 190));
        QVERIFY(!a->hasTextFocus());
        QVERIFY(b->hasTextFocus());
        a->textField()->setFocus(false); // a second release of a field without the keyboard changes nothing
        QCOMPARE(r.f.stage.focusedField(), b->textField());
        QTest::keyClicks(&r.widget, "two");
        QCOMPARE(a->getShapeProperty("text").toString(), QString("one"));
        QCOMPARE(b->getShapeProperty("text").toString(), QString("two"));
        // A box deleted while it has the keyboard leaves no field to type into.
        r.f.board->deleteShapeByID(second, false);
        QCOMPARE(r.f.stage.focusedField(), nullptr);
        QTest::keyClicks(&r.widget, "x");
        QCOMPARE(a->getShapeProperty("text").toString(), QString("one"));
    }
};

QTEST_MAIN(TestStageWidget)
#include "tst_StageWidget.moc"
