// The shape controller's flips, pastes and creations as the calls they make
// of a recording connection, the shortcut table and the context menu's items.
#include "BoardFixture.h"
#include "meetingboard/ContextMenuController.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/KeyController.h"
#include "meetingboard/PropertyBag.h"
#include "meetingboard/SelectionManager.h"
#include "meetingboard/ShapeController.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/StageManager.h"
#include "meetingboard/WhiteboardManager.h"

#include <QAction>
#include <QtTest>

using namespace meetingboard;

namespace {

// "tool x,y,width,height" per shape, e.g. "Rectangle 100,10,50,40".
using ShapeLines = QStringList;

// Syncs one shape per line and selects it. The ids are s1, s2 and so on, and the same number is
// the depth. Counting restarts with each call, so a second call on the same board would reuse the
// ids. A line needs one of the three tool words below and four numbers; with another word no tool
// id is sent.
void addShapes(BoardFixture &board, const ShapeLines &lines)
{
    int n = 0;
    for (const QString &line : lines) {
        const QString tool = line.section(' ', 0, 0);
        const QStringList v = line.section(' ', 1).split(',');
        const QString id = QStringLiteral("s%1").arg(++n);
        // These five properties stand before the tool id in the list, so they arrive while the
        // shape's tool is still unknown and have to wait for it.
        QList<std::pair<QString, Value>> values{{id + ".0", v[0].toDouble()}, {id + ".1", v[1].toDouble()},
                                               {id + ".2", n},               {id + ".3", v[2].toDouble()},
                                               {id + ".4", v[3].toDouble()}};
        if (tool == "Rectangle")
            values << std::pair<QString, Value>{id, 2} << std::pair<QString, Value>{id + ".5", 1}
                  << std::pair<QString, Value>{id + ".6", 0} << std::pair<QString, Value>{id + ".7", 0xFF};
        else if (tool == "Text")
            values << std::pair<QString, Value>{id, 7} << std::pair<QString, Value>{id + ".5", 0}
                  << std::pair<QString, Value>{id + ".6", "t"} << std::pair<QString, Value>{id + ".7", "Verdana"}
                  << std::pair<QString, Value>{id + ".8", 4};
        else if (tool == "Stamp")
            values << std::pair<QString, Value>{id, 8} << std::pair<QString, Value>{id + ".5", 0}
                  << std::pair<QString, Value>{id + ".6", 0};
        board.syncAll(values);
        // Added to the fake's list directly, so the order of the lines is the order of the
        // selection and no selection event is sent.
        board.selectionFake.selected << board.shapes().getShape(id);
    }
}

// Reads the property bags and not the sprites, in selection order, as "x,y,width,height" per
// shape. A flipped shape shows up as a negative width or height.
QString boxes(BoardFixture &board)
{
    QStringList out;
    for (const ShapePtr &s : board.selectionFake.selected) {
        const PropertyBag &b = s->propertyBag();
        out << QStringLiteral("%1,%2,%3,%4")
                   .arg(value::number(b.getProperty("x")))
                   .arg(value::number(b.getProperty("y")))
                   .arg(value::number(b.getProperty("width")))
                   .arg(value::number(b.getProperty("height")));
    }
    return out.join(' ');
}

// A paste's items as "i:2 0=300 1=200 3=50 ..." each.
QStringList pasted(const QList<Value> &items)
{
    QStringList out;
    for (const Value &item : items) {
        // An item holds the tool id under "i" and a record under "d" whose keys are property ids.
        // The members are joined in the order they are stored, so the expected strings depend on
        // that order too.
        QStringList parts{QStringLiteral("i:") + item.get(u"i").toString()};
        for (const auto &m : item.get(u"d").members())
            parts << m.first + QLatin1Char('=') + m.second.toString();
        out << parts.join(' ');
    }
    return out;
}

} // namespace

// Most tests here set up a few shapes, run one controller action and compare the calls that the
// fake connection recorded. Those on corrections, scaling, the key table and the Delete key use a
// real WhiteboardManager instead, because its own state is what they check.
class BoardControllers : public QObject {
    Q_OBJECT
private slots:
    void flips_data()
    {
        QTest::addColumn<ShapeLines>("shapes");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("updates");
        // The shape covers 100 to 150. Its mirror image starts at 150 and has width -50, so it
        // covers the same range with its sides swapped.
        QTest::newRow("one rectangle") << ShapeLines{"Rectangle 100,10,50,40"} << true << "150,10,-50,40" << 1;
        QTest::newRow("one rectangle, vertically") << ShapeLines{"Rectangle 100,10,50,40"} << false << "100,50,50,-40" << 1;
        QTest::newRow("one text: nothing") << ShapeLines{"Text 100,10,50,40"} << true << "100,10,50,40" << 0;
        QTest::newRow("one stamp: nothing") << ShapeLines{"Stamp 100,10,50,40"} << true << "100,10,50,40" << 0;
        // The group covers 0 to 200 and is mirrored as a whole. The first shape, 0 to 100, moves
        // to 100 to 200 and is stored as x 200, width -100; the second, 150 to 200, moves to 0 to
        // 50 and is stored as x 50, width -50.
        QTest::newRow("group of two") << ShapeLines{"Rectangle 0,0,100,10", "Rectangle 150,0,50,10"} << true
                                      << "200,0,-100,10 50,0,-50,10" << 2;
        // In the same range of 0 to 200 the text moves from 150 to 0, but its width stays +50 so
        // that the letters are not mirrored. Alone, a text has nowhere to move, so flipping it
        // saves nothing.
        QTest::newRow("group: text moves, keeps its width") << ShapeLines{"Text 150,0,50,20", "Rectangle 0,0,100,20"} << true
                                                            << "0,0,50,20 200,0,-100,20" << 2;
    }
    void flips()
    {
        QFETCH(ShapeLines, shapes);
        QFETCH(bool, horizontal);
        QFETCH(QString, after);
        QFETCH(int, updates);
        BoardFixture board;
        addShapes(board, shapes);
        ShapeController controller(&board, &board.connectionFake);
        horizontal ? controller.flipSelectedHorizontally() : controller.flipSelectedVertically();
        QCOMPARE(boxes(board), after);
        QCOMPARE(board.connectionFake.updates.size(), updates); // each flipped shape saved at once
        // The sprite has to follow the property bag at once; a flip that only saved the values
        // would leave the old picture on the board.
        for (const ShapePtr &s : board.selectionFake.selected)
            QCOMPARE(s->sprite->pos().x(), value::number(s->propertyBag().getProperty("x")));
        // Rows that expect no update are left out, as are groups. For the first row the second
        // flip takes 150,-50 back to 100,50.
        if (shapes.size() == 1 && updates == 1) {
            horizontal ? controller.flipSelectedHorizontally() : controller.flipSelectedVertically();
            QCOMPARE(boxes(board), shapes.first().section(' ', 1)); // twice restores it
        }
    }

    void pastes_data()
    {
        QTest::addColumn<ShapeLines>("shapes");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("offset");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QStringList>("items");
        // Property 2, the depth, is absent because a paste does not carry it. The last three
        // values are the ones addShapes() gives a rectangle, 0xFF being 255.
        const QString rect = QStringLiteral("i:2 0=%1 1=%2 3=%3 4=%4 5=1 6=0 7=255");
        // The top left corner of the group, 50,60, goes to 300,200. The second shape keeps its
        // distance of 30 and 40 from the first and lands at 330,240.
        QTest::newRow("at a point") << ShapeLines{"Rectangle 50,60,10,10", "Rectangle 80,100,10,10"} << QPoint(300, 200)
                                    << false << false
                                    << QStringList{rect.arg(300).arg(200).arg(10).arg(10), rect.arg(330).arg(240).arg(10).arg(10)};
        // A corner left of the origin counts as 0: x moves by 300, so -20 becomes 280 and 40
        // becomes 340. The smallest y is 10, so y moves by 190, giving 200 and 220.
        QTest::newRow("at a point, a corner before the origin")
            << ShapeLines{"Rectangle -20,10,10,10", "Rectangle 40,30,10,10"} << QPoint(300, 200) << false << false
            << QStringList{rect.arg(280).arg(200).arg(10).arg(10), rect.arg(340).arg(220).arg(10).arg(10)};
        QTest::newRow("paste(): the top left corner") << ShapeLines{"Rectangle 50,60,10,10", "Rectangle 80,100,10,10"}
                                                      << QPoint(0, 0) << false << false
                                                      << QStringList{rect.arg(0).arg(0).arg(10).arg(10), rect.arg(30).arg(40).arg(10).arg(10)};
        // The offset takes x from 790 to 810, so the right edge would be at 860 on a board 800
        // wide. The paste moves back by 60, to 750.
        QTest::newRow("offset, fixed: the right edge on the board's") << ShapeLines{"Rectangle 790,10,50,10"} << QPoint(20, 20)
                                                                      << true << true << QStringList{rect.arg(750).arg(30).arg(50).arg(10)};
        // The same paste on a scrolling board keeps x 810, since there the right edge is no limit.
        QTest::newRow("offset, scrolling: beyond the edge") << ShapeLines{"Rectangle 790,10,50,10"} << QPoint(20, 20) << true
                                                            << false << QStringList{rect.arg(810).arg(30).arg(50).arg(10)};
        QTest::newRow("text: its own properties, no depth")
            << ShapeLines{"Text 10,10,60,30"} << QPoint(5, 5) << true << false
            << QStringList{"i:7 0=15 1=15 3=60 4=30 5=0 6=t 7=Verdana 8=4"};
    }
    void pastes()
    {
        QFETCH(ShapeLines, shapes);
        QFETCH(QPoint, at);
        QFETCH(bool, offset);
        QFETCH(bool, fixed);
        QFETCH(QStringList, items);
        BoardFixture board;
        // The mode has to be set before the paste, because the correction at the edge depends on
        // it.
        board.fixedMode = fixed;
        addShapes(board, shapes);
        ShapeController controller(&board, &board.connectionFake);
        controller.copy();
        QVERIFY(offset ? controller.pasteAtOffset(at.x(), at.y()) : controller.pasteAtPoint(at.x(), at.y()));
        // The whole clipboard goes out in one call however many shapes it holds, so a group cannot
        // arrive in part.
        QCOMPARE(board.connectionFake.calls, QStringList{"ps"});
        QCOMPARE(pasted(board.connectionFake.pastes.first()), items);
        QVERIFY(controller.hasClipboardItems()); // a copy pastes again
    }

    // A cut clipboard is good for one paste, unlike a copied one, but it is used up only by a
    // paste that was sent. Otherwise shapes already deleted by the cut would be lost while the
    // connection is down.
    void cutPastesOnceAndDisconnectedKeepsTheClipboard()
    {
        BoardFixture board;
        addShapes(board, {"Rectangle 50,60,10,10", "Rectangle 80,100,10,10"});
        ShapeController controller(&board, &board.connectionFake);
        int changes = 0;
        controller.addEventListener(WhiteboardEvent::CLIPBOARD_CHANGE, &controller, [&](const BoardEvent &) { ++changes; });
        controller.cut();
        QCOMPARE(board.connectionFake.calls, QStringList{"bd s1,s2"});
        board.connectionFake.connected = false;
        QVERIFY(!controller.paste()); // nothing sent: the clipboard stays
        QVERIFY(controller.hasClipboardItems());
        board.connectionFake.connected = true;
        QVERIFY(controller.paste());
        QVERIFY(!controller.hasClipboardItems());
        QVERIFY(!controller.paste());
        // Two changes fit one for the cut that fills the clipboard and one for the paste that
        // empties it. The two refused pastes add none.
        QCOMPARE(changes, 2);
    }

    void createShape_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("call");
        // The complete set of keys for a rectangle. Depth is not among them and a record without
        // it must still be accepted.
        const QStringList full{"x", "y", "width", "height", "lineSize", "lineColor", "fillColor"};
        QTest::newRow("no fill colour") << "Rectangle" << QStringList{"x", "y", "width", "height", "lineSize", "lineColor"}
                                        << "shape missing required property: fillColor for tool Rectangle" << "";
        // The values are the positions of the keys in the test's order list, so a mix-up between
        // two properties shows in the call. The call lists the keys alphabetically.
        QTest::newRow("no depth is needed") << "Rectangle" << full << ""
                                            << "p 2 fillColor=7,height=4,lineColor=6,lineSize=5,width=3,x=1,y=2";
        QTest::newRow("unknown tool") << "Hexagon" << full << "No such shape type" << "";
        QTest::newRow("text without its optional flags") << "Text" << QStringList{"x", "y", "width", "height", "color", "text", "font", "fontSize"}
                                                         << "" << "p 7 color=5,font=7,fontSize=8,height=4,text=6,width=3,x=1,y=2";
    }
    void createShape()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, keys);
        QFETCH(QString, error);
        QFETCH(QString, call);
        BoardFixture board;
        ShapeController controller(&board, &board.connectionFake);
        Value record = Value::record();
        // The empty string takes index 0, so x gets 1 and no property gets 0, a value that could
        // pass for a missing one.
        const QStringList order{"", "x", "y", "width", "height", "lineSize", "lineColor", "fillColor"};
        const QStringList textOrder{"", "x", "y", "width", "height", "color", "text", "font", "fontSize"};
        // A key that is in only one of the two lists gives -1 for the other, so the larger index
        // is the right one: lineSize is 5 in the first list and -1 in the second. Keys in both
        // lists have the same index.
        for (const QString &k : keys)
            record.set(k, double(std::max(order.indexOf(k), textOrder.indexOf(k))));
        QString got;
        // An empty `error` column stands for success. The message must then stay empty as well,
        // which the next check covers.
        QCOMPARE(controller.createShape(tool, record, &got), error.isEmpty());
        QCOMPARE(got, error);
        QCOMPARE(board.connectionFake.calls, call.isEmpty() ? QStringList() : QStringList{call});

        board.creation = false; // creation off: false, nothing checked or sent
        board.connectionFake.calls.clear();
        // The answer is false even for the rows whose record is complete, so the switch alone
        // decides.
        QVERIFY(!controller.createShape(tool, record, &got));
        QVERIFY(board.connectionFake.calls.isEmpty());
    }

    void bringToFront()
    {
        BoardFixture board;
        addShapes(board, {"Rectangle 0,0,10,10", "Rectangle 5,5,10,10"});
        ShapeController controller(&board, &board.connectionFake);
        // One shape uses the single call "r", an empty list sends nothing, and the selection of
        // two goes out as one batch "br". The expected list below therefore has two entries for
        // three requests.
        controller.bringShapesToFront({board.selectionFake.selected.first()});
        controller.bringShapesToFront({});
        controller.bringSelectedToFront();
        QCOMPARE(board.connectionFake.calls, (QStringList{"r s1", "br s1,s2"}));
    }

    void shortcuts_data()
    {
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("runs");
        // The shortcut must run for exactly Ctrl with the board focused. Shift held as well makes
        // it another combination, so that row must not run it.
        QTest::newRow("Ctrl+Z, focused") << QList<int>{Qt::Key_Control} << true << true;
        QTest::newRow("Ctrl+Z, not focused") << QList<int>{Qt::Key_Control} << false << false;
        QTest::newRow("Ctrl+Shift+Z") << QList<int>{Qt::Key_Control, Qt::Key_Shift} << true << false;
        QTest::newRow("plain Z") << QList<int>{} << true << false;
    }
    void shortcuts()
    {
        QFETCH(QList<int>, held);
        QFETCH(bool, focused);
        QFETCH(bool, runs);
        QSet<int> down(held.begin(), held.end());
        // The controller asks this function which keys are held. It refers to `down`, which is
        // declared earlier and so outlives the controller.
        KeyController keys([&down](int k) { return down.contains(k); });
        int ran = 0;
        // Pressing a key with an empty table must be harmless, and the controller reports itself
        // as disabled until a shortcut is registered.
        keys.onKeyDown(90, true); // nothing registered: disabled
        QVERIFY(!keys.isEnabled());
        // 90 is the code that charToKeycode() gives for "z". The last argument is the focus state
        // in which the shortcut may run, here only while the board is focused.
        keys.registerShortcutWithCtrl(90, [&ran] { ++ran; }, true);
        QVERIFY(keys.isEnabled());
        keys.onKeyDown(90, focused);
        QCOMPARE(ran, runs ? 1 : 0);
    }

    void charToKeycode_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("code");
        // Upper and lower case give the same code, that of the capital letter: "z" and "Z" are one
        // key.
        QTest::newRow("z") << "z" << 90;
        QTest::newRow("A") << "A" << 65;
        QTest::newRow("5") << "5" << 53;
        QTest::newRow("%") << "%" << 58;
        QTest::newRow("?") << "?" << 47;
        // Text longer than one character is not split; it gives 47, the same code as "?".
        QTest::newRow("two characters") << "ab" << 47;
    }
    void charToKeycode()
    {
        QFETCH(QString, character);
        QFETCH(int, code);
        QCOMPARE(KeyController::charToKeycode(character), code);
    }

    // A correction is what must be added to bring a value back onto the board. Below 0 it is
    // positive, as -5 needs 5. Beyond the far edge it applies only in fixed mode, where 410 on a
    // width of 400 needs -10.
    void corrections_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("x");
        QTest::newRow("-5") << WhiteboardManager::DRAW_MODE_SCROLLING << -5.0 << 5;
        QTest::newRow("3") << WhiteboardManager::DRAW_MODE_SCROLLING << 3.0 << 0;
        // The result is a whole number, so half a pixel before the edge needs no correction.
        QTest::newRow("-0.5 counts as 0") << WhiteboardManager::DRAW_MODE_SCROLLING << -0.5 << 0;
        QTest::newRow("fixed: 410 on 400") << WhiteboardManager::DRAW_MODE_FIXED << 410.0 << -10;
        QTest::newRow("fixed: 400 on 400") << WhiteboardManager::DRAW_MODE_FIXED << 400.0 << 0;
        QTest::newRow("scrolling: 410 on 400") << WhiteboardManager::DRAW_MODE_SCROLLING << 410.0 << 0;
        QTest::newRow("scale: 410 on 400") << WhiteboardManager::DRAW_MODE_SCALE << 410.0 << 0;
        // NaN must give 0; turning it into an int unchecked would be undefined in C++.
        QTest::newRow("not a number") << WhiteboardManager::DRAW_MODE_FIXED << qQNaN() << 0;
    }
    void corrections()
    {
        QFETCH(QString, mode);
        QFETCH(double, v);
        QFETCH(int, x);
        WhiteboardManager board;
        // The visible width of 400 is the limit that the fixed rows are measured against, so it is
        // set before anything is asked.
        board.stageManager().setVisibleSize(400, 300);
        board.setDrawMode(mode);
        QCOMPARE(board.drawMode(), mode);
        QCOMPARE(board.getXCorrectionFromValue(v), x);
        board.setDrawMode(QStringLiteral("DRAW_MODE_SIDEWAYS")); // unknown: ignored
        QCOMPARE(board.drawMode(), mode);
    }

    void scaleModeShrinksNeverGrows()
    {
        WhiteboardManager board;
        StageManager &stage = board.stageManager();
        stage.setVisibleSize(400, 300);
        QList<double> told;
        stage.scaleChanged = [&told](double s) { told << s; };
        board.setDrawMode(WhiteboardManager::DRAW_MODE_SCALE);
        // The width allows 400 / 800 = 0.5 and the height 300 / 450, about 0.67. The smaller
        // factor wins, or the width would not fit.
        stage.resizeBase(800, 450);
        QCOMPARE(stage.contentScale(), 0.5); // both directions fit
        // The factors would be 4 and 3 here, but the scale stops at 1, so small content keeps its
        // size.
        stage.resizeBase(100, 100);
        QCOMPARE(stage.contentScale(), 1.0);
        board.setDrawMode(WhiteboardManager::DRAW_MODE_SCROLLING);
        stage.resizeBase(800, 450);
        QCOMPARE(stage.contentScale(), 1.0);
        // Only real changes are reported. The last resize leaves the scale at 1.0 and so adds no
        // third entry.
        QCOMPARE(told, (QList<double>{0.5, 1.0}));
        // `told` is declared after the board and is destroyed before it. Without this reset the
        // callback would keep a reference to a list that is gone.
        stage.scaleChanged = nullptr;
    }

    void keyTableAndFocus()
    {
        WhiteboardManager board;
        QVERIFY(!board.isKeyDown(Qt::Key_A));
        int unfocused = 0;
        // With false the shortcut runs only while the board is not focused. The count therefore
        // rises on the first press of the key and stays at 1 after the pointer press has given the
        // board the focus.
        board.keyController().registerShortcut(Qt::Key_A, [&unfocused] { ++unfocused; }, false);
        board.keyPress(Qt::Key_A);
        QVERIFY(board.isKeyDown(Qt::Key_A));
        QCOMPARE(unfocused, 1); // the board has not been pressed yet
        board.keyRelease(Qt::Key_A);
        QVERIFY(!board.isKeyDown(Qt::Key_A));
        board.pointerPress({5, 5});
        board.pointerRelease({5, 5});
        QVERIFY(board.isFocused());
        board.keyPress(Qt::Key_A);
        QCOMPARE(unfocused, 1);
        // The menu controller must be one lasting object, so that actions and flags set on it are
        // still there at the next call.
        QCOMPARE(&board.contextMenuController(), &board.contextMenuController());
    }

    // Delete on a text shape being edited: a selected range is the text's,
    // a caret alone deletes the shape (the editor goes).
    void deleteOnATextShape_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("editorStays");
        // The other end is fixed at 3, so anchor 1 selects two characters of "hello" and anchor 3
        // selects none, leaving only a caret.
        QTest::newRow("a selected range") << 1 << true;
        QTest::newRow("a caret") << 3 << false;
    }
    void deleteOnATextShape()
    {
        QFETCH(int, anchor);
        QFETCH(bool, editorStays);
        WhiteboardManager board;
        for (const auto &[slot, v] : QList<std::pair<QString, Value>>{{"t", 7}, {"t.0", 10}, {"t.1", 10}, {"t.2", 0}, {"t.3", 100},
                                                                      {"t.4", 40}, {"t.5", 0}, {"t.6", "hello"}, {"t.7", "Sans"}, {"t.8", 4}})
            board.shapeManager()->sync(slot, v);
        // The slots were synced one by one, so the end of the notification has to be given by
        // hand; the fixture's syncAll() does this itself.
        board.shapeManager()->updateAfterSync();
        const ShapePtr t = board.shapeManager()->getShape("t");
        QVERIFY(t && t->isDrawn);
        // The range is stored on the sprite before the shape is focused, so it is already there
        // when the editor opens.
        t->sprite->_focs = anchor;
        t->sprite->_foce = 3;
        board.selectionManager().focusSingleShape(t);
        QVERIFY(board.selectionManager().shownEditor());
        // The point 500,500 lies well outside the text, which covers 10 to 110 across and 10 to 50
        // down, so the press does not hit the shape.
        board.pointerPress({500, 500}, false); // the board gets the focus: a marquee press
        board.pointerRelease({500, 500});
        // Focused once more so that the text is being edited when Delete arrives, whatever the
        // press on the empty board did to the selection.
        board.selectionManager().focusSingleShape(t);
        board.keyPress(Qt::Key_Delete);
        QCOMPARE(board.selectionManager().shownEditor() != nullptr, editorStays);
    }

    void contextMenuFollowsSelectionAndClipboard()
    {
        BoardFixture board;
        ShapeController controller(&board, &board.connectionFake);
        // Declared before the menu, whose function refers to it, and changed later to play a
        // moving pointer. It starts off the board.
        QPointF pointer(-1, -1);
        ContextMenuController menu(&controller, [&pointer] { return pointer; });
        // Gives one digit per item in index order, so a single string comparison shows which items
        // appear.
        auto visible = [&menu] {
            QString out;
            for (int i = 0; i < ContextMenuController::kItems; ++i)
                out += menu.item(i)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
            return out;
        };
        QCOMPARE(visible(), "0000000");
        QCOMPARE(menu.item(ContextMenuController::PASTE_SHAPE)->text(), "Paste Shape");
        addShapes(board, {"Rectangle 10,10,10,10"});
        // addShapes() fills the fake selection without an event, so the change is announced here
        // by hand; the menu refreshes its items on it.
        controller.dispatchEvent(WhiteboardEvent(WhiteboardEvent::SELECTION_CHANGE));
        // One shape is selected and the clipboard is empty, so the paste item is the only one
        // still hidden.
        QCOMPARE(visible(), "1111101");
        menu.showMenuItem(ContextMenuController::PASTE_SHAPE, false);
        controller.copy();
        QCOMPARE(visible(), "1111101"); // hidden by its flag while the clipboard holds copies
        // The item needs both its flag and a filled clipboard. The next copy() makes the menu work
        // out its items again with the flag back on.
        menu.showMenuItem(ContextMenuController::PASTE_SHAPE, true);
        controller.copy();
        QCOMPARE(visible(), "1111111");
        // Paste before the menu was ever opened does nothing; then at the opening point.
        menu.item(ContextMenuController::PASTE_SHAPE)->trigger();
        QVERIFY(board.connectionFake.calls.isEmpty());
        pointer = {300, 200};
        // The menu takes the pointer's position when it opens. A paste goes there and not to where
        // the pointer is when the item is chosen.
        menu.menuOpened();
        menu.item(ContextMenuController::PASTE_SHAPE)->trigger();
        QCOMPARE(board.connectionFake.calls, QStringList{"ps"});
        // Parts 1 and 2 of the line are x and y, so the copied shape's corner moved from 10,10 to
        // the opening point.
        QCOMPARE(pasted(board.connectionFake.pastes.first()).first().section(' ', 1, 2), "0=300 1=200");
        // With one shape selected the single delete "d" is sent and not the batch form "bd".
        menu.item(ContextMenuController::DELETE_SHAPE)->trigger();
        QCOMPARE(board.connectionFake.calls.last(), "d s1");
    }
};

QTEST_MAIN(BoardControllers)
#include "tst_BoardControllers.moc"
