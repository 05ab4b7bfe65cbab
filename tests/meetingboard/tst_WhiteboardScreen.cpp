// The app in the scripted standard meeting: the host opens the whiteboard,
// the screen joins "wb.42." and shows the board's shapes; its modes, the
// account's tool list and the exit.
#include "../session/meeting/StandardMeeting.h"

#include "BoardService.h"
#include "meetingboard/ConnectionManager.h"
#include "meetingboard/ISelectionManager.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/ToolController.h"
#include "meetingboard/WhiteboardManager.h"
#include "meetingboard/screen/BoardScreens.h"
#include "meetingboard/screen/BoardView.h"
#include "meetingboard/screen/WBMobile.h"
#include "meetingboard/screen/WhiteboardView.h"

#include <QPushButton>

using kv3::views::WhiteboardView;
using namespace meetingboard;

class WhiteboardScreen : public QObject {
    Q_OBJECT

    // Opens the whiteboard with a red filled square at (40, 30) on the board.
    WhiteboardView *open(StandardMeeting &m)
    {
        // Type 2 is the rectangle, here from (40, 30) to (160, 120). It is on page "42" before the
        // whiteboard is entered, so it reaches the screen through the join.
        m.meeting->board()->addShape(QStringLiteral("42"), 2,
                                     {{0, 40.0}, {1, 30.0}, {3, 120.0}, {4, 90.0}, {5, 2.0}, {6, 0.0}, {7, double(0xFF0000)}});
        m.meeting->updateMeetingState({{QStringLiteral("VideoPlayer"), QStringLiteral("Close FLV")},
                                       {QStringLiteral("Whiteboard"), QStringLiteral("Enter Whiteboard")}});
        // Gives null after 5 seconds without the screen. QVERIFY returns without a value and so
        // can't be used in this function, which is why callers check the pointer themselves.
        if (!QTest::qWaitFor([&] { return qobject_cast<WhiteboardView *>(m.active()); }, 5000))
            return nullptr;
        return qobject_cast<WhiteboardView *>(m.active());
    }
    // Counts the shapes that have really been drawn. A shape can be known to the manager before it
    // is complete, so the size of the list alone would not do.
    static int drawn(WhiteboardView *v)
    {
        int n = 0;
        for (const ShapePtr &s : v->wb_Main->board()->shapeManager()->getShapes())
            n += s->isDrawn;
        return n;
    }

private slots:
    // The screens have to be registered once before a meeting can open one.
    void initTestCase() { registerScreens(); }

    void hostOpensTheBoardAndTheScreenShowsItsShapes()
    {
        StandardMeeting m;
        m.show();
        WhiteboardView *v = open(m);
        QVERIFY(v);
        // The join and the shapes arrive through the event loop, so this waits for the square
        // before anything else about the board is checked.
        QTRY_COMPARE(drawn(v), 1);
        QCOMPARE(v->wb_Main->board()->connectionManager().prefix(), QStringLiteral("wb.42."));
        QVERIFY(m.callCount(QStringLiteral("wb.42.connect")) == 1);
        QVERIFY(!v->isScrolling());
        QVERIFY(v->btn_Select->isChecked());
        QCOMPARE(v->wb_Main->board()->toolController()->selectedTool(), QStringLiteral("Select"));
        // Pixels: inside the square red, outside white.
        BoardView *area = v->wb_Main->drawingArea();
        QTRY_VERIFY(area->isVisible());
        const QImage shot = area->viewport()->grab().toImage();
        // (100, 75) is the centre of the square: 40 + 120 / 2 and 30 + 90 / 2. Mapping from the
        // scene keeps the test right whatever the view's scroll or scale.
        const QPoint inside = area->mapFromScene(QPointF(100, 75));
        const QPoint outside = area->mapFromScene(QPointF(300, 300));
        QCOMPARE(QColor(shot.pixel(inside)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(outside)), QColor(Qt::white));

        // Scroll mode refuses every tool but "Select" and selects nothing.
        v->btn_Scroll->click();
        QVERIFY(v->isScrolling());
        QVERIFY(!v->btn_Select->isChecked());
        WhiteboardManager *board = v->wb_Main->board();
        board->toolController()->setTool(QStringLiteral("Rectangle"));
        QCOMPARE(board->toolController()->selectedTool(), QStringLiteral("Select"));
        // Presses right on the square, where "Select" would normally pick it, so an empty
        // selection is due to scroll mode.
        board->pointerPress({100, 75});
        board->pointerRelease({100, 75});
        QVERIFY(board->selection()->selectedShapes().isEmpty());
        v->btn_Select->click();
        QVERIFY(!v->isScrolling());
        board->toolController()->setTool(QStringLiteral("Rectangle"));
        QCOMPARE(board->toolController()->selectedTool(), QStringLiteral("Rectangle"));

        // "Exit Whiteboard" returns to the meeting's current screen.
        m.meeting->updateMeetingState({{QStringLiteral("Whiteboard"), QStringLiteral("Exit Whiteboard")}});
        // Between two screens there may be no active one, so the wait asks for a screen that
        // exists and is another.
        QTRY_VERIFY(m.active() && !qobject_cast<WhiteboardView *>(m.active()));
    }

    // Follows a rectangle all the way: tool button, drag, call to the server, slots coming back
    // and pixels on screen.
    void userDrawsARectangleWithAToolButton()
    {
        StandardMeeting m;
        m.show();
        // The demo account's list: those buttons stay.
        meetingApp_Tellarion_Android::instance()->o_accountSettings.set(
            QStringLiteral("Acc_WBoardOptions"), QStringLiteral("select,rect,circle,line,pencil,text"));
        WhiteboardView *v = open(m);
        QVERIFY(v);
        QTRY_COMPARE(drawn(v), 1);
        QVERIFY(v->toolBox->findChild<QPushButton *>(QStringLiteral("circle")));
        QVERIFY(!v->toolBox->findChild<QPushButton *>(QStringLiteral("poly")));
        auto *rect = v->toolBox->findChild<QPushButton *>(QStringLiteral("rect"));
        QVERIFY(rect);
        // Scroll mode is turned on first to show that a tool button ends it, since that mode would
        // refuse the tool.
        v->btn_Scroll->click();
        rect->click(); // leaves scroll mode, the tool becomes "Rectangle"
        QVERIFY(!v->isScrolling());
        WhiteboardManager *board = v->wb_Main->board();
        QCOMPARE(board->toolController()->selectedTool(), QStringLiteral("Rectangle"));
        QVERIFY(rect->isChecked());
        QVERIFY(!v->btn_Select->isChecked());

        BoardView *area = v->wb_Main->drawingArea();
        QTRY_VERIFY(area->isVisible());
        QWidget *port = area->viewport();
        // Starts well away from the square, so the press begins a new shape and the drag to (400,
        // 280) makes it 100 by 80.
        QTest::mousePress(port, Qt::LeftButton, {}, area->mapFromScene(QPointF(300, 200)));
        QTest::mouseMove(port, area->mapFromScene(QPointF(340, 230)));
        QTest::qWait(100); // a few frames of the pointer poll
        QTest::mouseMove(port, area->mapFromScene(QPointF(400, 280)));
        QTest::qWait(100);
        QTest::mouseRelease(port, Qt::LeftButton, {}, area->mapFromScene(QPointF(400, 280)));
        // The whole drag ends in a single call. The preview steps on the way must not be sent.
        QTRY_COMPARE(m.callCount(QStringLiteral("wb.42.p")), 1);
        // The server's slots come back: drawn, selected, and on screen.
        QTRY_COMPARE(drawn(v), 2);
        QTRY_COMPARE(board->selection()->selectedShapes().size(), 1);
        const ShapePtr made = board->selection()->selectedShapes().first();
        QCOMPARE(made->propertyBag().getProperty(QStringLiteral("width")).toDouble(), 100.);
        QCOMPARE(made->propertyBag().getProperty(QStringLiteral("height")).toDouble(), 80.);
        // Its blue outline (the bar's default; no fill) on screen, white inside.
        auto at = [&](QPointF p) { return QColor(port->grab().toImage().pixel(area->mapFromScene(p))); };
        // (300, 220) lies on the left edge of the rectangle. The loose limits allow for smoothing,
        // which can mix the thin blue line with white.
        QTRY_VERIFY(at({300, 220}).blue() > 100 && at({300, 220}).red() < 100);
        QCOMPARE(at({350, 240}), QColor(Qt::white));
    }

    void accountToolListDecidesTheSelectToggle_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("kept");
        QTest::newRow("select,line") << "select,line" << true;
        QTest::newRow("line,text") << "line,text" << false;
        // The entries are compared as they stand, without trimming, so " select" does not name the
        // button and the toggle goes.
        QTest::newRow("blank before select") << "line, select" << false;
    }
    void accountToolListDecidesTheSelectToggle()
    {
        QFETCH(QString, options);
        QFETCH(bool, kept);
        QWidget box;
        auto *select = new QPushButton(&box);
        select->setObjectName(QStringLiteral("select"));
        // This button is on no list and still has to stay in each row, or the user could not get
        // to scroll mode.
        auto *scroll = new QPushButton(&box);
        scroll->setObjectName(QStringLiteral("btn_Scroll"));
        WBMobile::handleWhiteboardOptions(&box, options);
        // No event loop runs after the call, so a button that is only marked for later deletion
        // would still be found here. It has to be gone at once.
        QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("select")) != nullptr, kept);
        QVERIFY(box.findChild<QPushButton *>(QStringLiteral("btn_Scroll")));
    }

    void closedConnectionEmptiesTheBoard()
    {
        StandardMeeting m;
        m.show();
        WhiteboardView *v = open(m);
        QVERIFY(v);
        QTRY_COMPARE(drawn(v), 1);
        // Closes the connection under the open screen. The shapes must go, and the page falls back
        // to -1, which means none is selected.
        m.ep->nc_Connect()->close();
        QTRY_COMPARE(v->wb_Main->board()->shapeManager()->getShapes().size(), 0);
        QCOMPARE(v->wb_Main->board()->connectionManager().getSelectedPage(), -1);
    }
};

QTEST_MAIN(WhiteboardScreen)
#include "tst_WhiteboardScreen.moc"
