// The canvas's context menu: which items show over what, selecting under
// the pointer, copy and paste at the pointer's offset (announced once),
// cut, the flips, and "Edit Stamp..." only with a stamp control.
#include "CanvasFixture.h"
#include "ShapeContextMenu.h"
#include "ToolBase.h"

#include <QApplication>
#include <QToolButton>
#include <QtTest>

using namespace markup;
using markup::testing::Fixture;

// Drives the menu without opening it on screen: the pointer is placed on the stage, then the test
// emits aboutToShow, triggers an item by its caption or calls copy and paste directly. Results are
// read from the board's shapes and selection and from the fixture's event log, which takeLog
// empties so that a check sees only what came after it. Stage points lie 10 to the right of and
// below drawing area points. The clipboard belongs to the menu object, and the board gives a new
// menu on each call, so a test that copies and then pastes has to keep one pointer.
class TestShapeContextMenu : public QObject {
    Q_OBJECT
private slots:
    void itemsShown_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("under");      // the class under the pointer, "" for none
        QTest::addColumn<bool>("stampControl");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QStringList>("shown");
        // The lists are compared in order, so they fix the place of the items as well as their
        // presence. Paste is missing here because nothing has been copied.
        const QStringList all{"Bring to Front", "Flip Horizontal", "Flip Vertical", "Cut Shape", "Copy Shape", "Delete Shape"};
        QTest::addRow("over a rectangle") << "select" << "rect" << false << false << all;
        QTest::addRow("over a rectangle with a copy held")
            << "select" << "rect" << false << true
            << QStringList{"Bring to Front", "Flip Horizontal", "Flip Vertical", "Cut Shape", "Copy Shape", "Paste Shape", "Delete Shape"};
        QTest::addRow("over nothing") << "select" << "" << false << true << QStringList{"Paste Shape"};
        QTest::addRow("over nothing, no copy") << "select" << "" << false << false << QStringList{};
        // The stamp control and a held copy are both set, to show that the tool overrules them.
        QTest::addRow("no tool hides everything") << "no_tool" << "rect" << true << true << QStringList{};
        // Stamps have no flips, with or without their control. The control adds only the edit
        // item.
        QTest::addRow("a stamp without its control")
            << "select" << "exhibitStamp" << false << false
            << QStringList{"Bring to Front", "Cut Shape", "Copy Shape", "Delete Shape"};
        QTest::addRow("a stamp with its control")
            << "select" << "exhibitStamp" << true << false
            << QStringList{"Edit Stamp...", "Bring to Front", "Cut Shape", "Copy Shape", "Delete Shape"};
        QTest::addRow("a text box: no flips") << "select" << "text" << false << false
                                              << QStringList{"Bring to Front", "Cut Shape", "Copy Shape", "Delete Shape"};
    }
    void itemsShown()
    {
        QFETCH(QString, tool);
        QFETCH(QString, under);
        QFETCH(bool, stampControl);
        QFETCH(bool, clipboard);
        QFETCH(QStringList, shown);
        Fixture f;
        QToolButton control;
        // Registering a button for the stamp tool is what tells the board that it has a stamp
        // control.
        if (stampControl)
            f.board->registerButton("exhibitStamp", &control);
        // This shape lies away from the pointer. It gives the copy below a source and must not be
        // selected in any row.
        f.add("o-1", "rect", 300, 200);
        if (!under.isEmpty())
            f.add("u-1", under, 50, 50, 100, 80);
        ShapeContextMenu *menu = f.board->getContextMenu();
        menu->getContextMenu();
        if (clipboard)
            menu->copyShapes("o-1");
        f.board->setTool(tool);
        // This is (80, 70) on the drawing area, inside the second shape, which covers 50 to 150
        // across and 50 to 130 down.
        f.stage.pointerMove(QPointF(10 + 80, 10 + 70));
        // The items are chosen and the shape under the pointer is selected when the menu is about
        // to show, so emitting the signal runs that step without a popup.
        emit menu->getContextMenu()->aboutToShow();
        QCOMPARE(menu->shownCaptions(), shown);
        // The conditional binds more loosely than ||, so either condition gives the empty
        // selection.
        QCOMPARE(f.board->selectedShapeID(), under.isEmpty() || tool == "no_tool" ? QString() : QString("u-1"));
    }

    void copyAndPasteAtTheOffset()
    {
        Fixture f;
        f.add("a-1", "rect", 20, 30);
        f.add("b-1", "circle", 100, 40);
        f.board->setTool("select");
        ShapeContextMenu *menu = f.board->getContextMenu();
        f.stage.pointerMove(QPointF(110, 110)); // (100, 100) on the drawing area
        menu->copyShapes("a-1,b-1");
        // The pointer moves by (50, 20) after the copy, and each pasted shape is moved by the same
        // amount: (20, 30) goes to (70, 50) and (100, 40) to (150, 60).
        f.stage.pointerMove(QPointF(160, 130));
        f.takeLog();
        menu->pasteClipbrdCnt();
        const QStringList ids = f.board->selectedShapeID().split(',');
        QCOMPARE(ids.size(), 2);
        QVERIFY(!ids.contains("a-1") && !ids.contains("b-1"));
        QList<QPointF> places;
        for (const QString &id : ids)
            places << QPointF(f.board->shape(id)->x(), f.board->shape(id)->y());
        // The ids are new and their order is not part of the check, so the places are sorted by x
        // before they are compared.
        std::sort(places.begin(), places.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        QCOMPARE(places, QList<QPointF>({QPointF(70, 50), QPointF(150, 60)}));
        // One announcement for the new ids, so that they are written.
        QCOMPARE(f.log.filter("ShapePropsChanged"), QStringList{"ShapePropsChanged:" + ids.join(',')});
        // A second paste at the same place lands on the first copies.
        menu->pasteClipbrdCnt();
        // Two originals and two pastes of two shapes make 6. Pasting does not use up the
        // clipboard.
        QCOMPARE(f.board->shapeCount(), 6);
        // A copy that would go off the area's left edge sits at 0.
        f.stage.pointerMove(QPointF(0, 110));
        // The pointer is now at -10 on the area, 110 left of where the copy was made. Unclamped,
        // the copies would land at x -90 and -10.
        menu->pasteClipbrdCnt();
        for (const QString &id : f.board->selectedShapeID().split(','))
            QVERIFY(f.board->shape(id)->x() >= 0);
    }

    void cutFlipAndFront()
    {
        Fixture f;
        f.add("a-1", "rect", 20, 30);
        f.add("t-1", "text", 100, 40);
        f.board->setTool("select");
        ShapeContextMenu *menu = f.board->getContextMenu();
        menu->getContextMenu();
        f.board->selectShapeByID("a-1,t-1");
        // The properties are copied out by value here, as the flip may change the map behind the
        // pointer.
        const QVariantMap textBefore = *f.board->getShapePropertiesByID("t-1");
        const QVariantMap rectBefore = *f.board->getShapePropertiesByID("a-1");
        f.takeLog();
        menu->trigger("Flip Horizontal");
        // A flip announces each selected shape by itself, unlike a paste, which joins its ids. The
        // text box is announced too, though its record does not change.
        QCOMPARE(f.log.filter("ShapePropsChanged"), QStringList({"ShapePropsChanged:a-1", "ShapePropsChanged:t-1"}));
        QCOMPARE(*f.board->getShapePropertiesByID("t-1"), textBefore);
        QVERIFY(*f.board->getShapePropertiesByID("a-1") != rectBefore);
        f.board->selectShapeByID("a-1");
        menu->trigger("Bring to Front");
        // The last index is the front of the drawing order.
        QCOMPARE(f.board->getAllShapeIndices().last(), QString("a-1"));
        menu->trigger("Cut Shape");
        QVERIFY(!f.board->doesShapeExist("a-1"));
        QVERIFY(f.log.contains("ShapeDeleted:a-1"));
        menu->pasteClipbrdCnt();
        // The cut leaves one shape and the paste brings one back, which shows that a cut fills the
        // clipboard before it deletes.
        QCOMPARE(f.board->shapeCount(), 2);
        // A new menu has a new, empty clipboard.
        QVERIFY(!f.board->getContextMenu()->hasClipboard());
    }

    void editStampAnnounces()
    {
        Fixture f;
        int asked = 0;
        f.board->addEventListener(Whiteboard::EDIT_EXHIBIT_STAMP, [&](MarkupEvent &) { ++asked; });
        // Nothing is selected and no stamp control is registered: triggering the item announces
        // the request regardless, as the control only decides whether the item shows.
        f.board->getContextMenu()->trigger("Edit Stamp...");
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(TestShapeContextMenu)

#include "tst_ShapeContextMenu.moc"
