// The settings bars and the context menu of one viewer over the test media
// server, seen by a second viewer: a restyle rewrites the shape's slot once,
// a two-stamp fill keeps each stamp's texts, and pasted copies reach the
// other viewer and the exhibit document; cut removes, flips arrive.
#include "ShapeContextMenu.h"
#include "SyncRig.h"
#include "menus/HorizontalColorList.h"
#include "menus/ToolSettingsBars.h"

using namespace markup;
using rig::Rig;
using rig::Viewer;

namespace {
// Creating a shape changes only the viewer's own canvas. The event naming its id is what gets it
// written to the shared object. The record must be one createShape accepts, because its result is
// dereferenced at once.
QString announce(Viewer &v, const QVariantMap &record)
{
    const QString id = *v.board.createShape(record);
    ShapeEvent e(ShapeEvent::SHAPE_PROPS_CHANGED, true, false, id);
    v.board.dispatchEvent(e);
    return id;
}
// Works the picker as a user would, swatch first and then the entry, counted from 0. The picker is
// found by object name, so renaming it in the bar breaks this helper.
void pick(SettingsBar *bar, const char *picker, int entry)
{
    auto *p = bar->findChild<HorizontalColorList *>(picker);
    p->currentSwatch()->click();
    p->entryButtons().at(entry)->click();
}
// Lists the slot names in the order written and keeps repeats, so a count on the list tells how
// often a slot was written.
QStringList slotsWritten(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &w : spy)
        out << w.at(0).toString();
    return out;
}
} // namespace

// Each test gets a fresh server seeded with one page. The viewers are locals of the test, so they
// are gone before cleanup takes the server away.
class TestMarkupFinishSync : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> m_rig;

private slots:
    void init()
    {
        m_rig = std::make_unique<Rig>();
        QVERIFY(m_rig->start());
        QVERIFY(m_rig->seed(1));
    }
    void cleanup() { m_rig.reset(); }

    void barsRestyleSelectedShapes()
    {
        Rig &r = *m_rig;
        Viewer a, b;
        QVERIFY(a.join(r.url(), "A", r.dataServer()));
        QVERIFY(b.join(r.url(), "B", r.dataServer()));
        ToolSettingsBars bars(&a.board);
        const QString rect = announce(a, {{"id", "r-1"}, {"className", "rect"}, {"x", 20}, {"y", 20}, {"width", 60},
                                          {"height", 40}, {"lineColor", 0x00FF00u}, {"lineThickness", 3}});
        QTRY_VERIFY(b.board.doesShapeExist(rect));
        a.board.setTool("select");
        a.board.selectShapeByID(rect);
        // Selecting the shape must load its own colour into the bar; otherwise a later restyle
        // would start from stale settings.
        QCOMPARE(bars.rectMenu()->settings()["lineColor"].toUInt(), 0x00FF00u);

        // The spy starts after the shape has arrived, so the write that created it is not counted.
        QSignalSpy writes(r.markup(), &mediaserver::ServerSharedObject::changed);
        pick(bars.rectMenu(), "lineColor_hcl", 3);
        QCOMPARE(a.board.getShapePropertiesByID(rect)->value("lineColor").toUInt(), 0x0000FFu);
        QTRY_COMPARE(b.board.getShapePropertiesByID(rect)->value("lineColor").toUInt(), 0x0000FFu);
        QCOMPARE(b.board.getShapePropertiesByID(rect)->value("lineThickness").toInt(), 3);
        // A second write could come late, and its absence can't be polled for. The pause gives it
        // time to show before the count.
        QTest::qWait(150);
        QCOMPARE(slotsWritten(writes).count(rect), 1);

        for (const QString id : {"s-1", "s-2"})
            announce(a, {{"id", id}, {"className", "exhibitStamp"}, {"x", 200}, {"y", 100}, {"width", 150},
                         {"height", 100}, {"exhibitName", "Name " + id}, {"exhibitWitness", "W " + id}});
        QTRY_VERIFY(b.board.doesShapeExist("s-2"));
        // Selecting s-1 alone first lets the bar take up that stamp's settings. The fill on both
        // must then change the colour only, and not carry "Name s-1" over to s-2.
        a.board.selectShapeByID("s-1");
        a.board.selectShapeByID("s-1,s-2");
        pick(bars.stampMenu(), "fillColor_hcl", 4);
        for (const QString id : {"s-1", "s-2"}) {
            QTRY_COMPARE(b.board.getShapePropertiesByID(id)->value("fillColor").toUInt(), 0xFFFF00u);
            QCOMPARE(b.board.getShapePropertiesByID(id)->value("exhibitName").toString(), "Name " + id);
            QCOMPARE(b.board.getShapePropertiesByID(id)->value("exhibitWitness").toString(), "W " + id);
        }
    }

    void menuCopiesReachTheOtherViewer()
    {
        Rig &r = *m_rig;
        Viewer a, b;
        QVERIFY(a.join(r.url(), "A", r.dataServer()));
        QVERIFY(b.join(r.url(), "B", r.dataServer()));
        const QString tri = announce(a, {{"id", "t-1"}, {"className", "tri"}, {"x", 20}, {"y", 30}, {"width", 60},
                                         {"height", 40}, {"type", 1}, {"fillColor", 0x3366CCu}});
        QTRY_VERIFY(b.board.doesShapeExist(tri));
        a.board.setTool("select");
        ShapeContextMenu *menu = a.board.getContextMenu();
        menu->getContextMenu();
        // The point lies inside the triangle's box, x 20 to 80 and y 30 to 70. Emitting
        // aboutToShow by hand runs the menu's preparation without opening it, and that selects the
        // shape under the pointer.
        a.stage.pointerMove(QPointF(40, 55));
        emit menu->getContextMenu()->aboutToShow();
        QCOMPARE(a.board.selectedShapeID(), tri);
        menu->trigger(ShapeContextMenu::COPY);
        // The pointer moves by (100, 20) between copy and paste, and the copy moves with it: from
        // (20, 30) to (120, 50).
        a.stage.pointerMove(QPointF(140, 75));
        menu->trigger(ShapeContextMenu::PASTE);
        const QString copy = a.board.selectedShapeID();
        // A comma in the selection would mean several shapes; only the new copy may be selected.
        QVERIFY(copy != tri && !copy.contains(','));
        QTRY_VERIFY(b.board.doesShapeExist(copy));
        QCOMPARE(b.board.getShapePropertiesByID(copy)->value("x").toInt(), 120);
        QCOMPARE(b.board.getShapePropertiesByID(copy)->value("y").toInt(), 50);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList({tri, copy}));
        // Exported by the other viewer, so the copy must have reached its shared data and not only
        // its canvas.
        const QString doc = b.mgr->getHTMLOutput(false, true, false);
        QVERIFY2(doc.count("<path") + doc.count("<polygon") >= 2, qPrintable(doc));

        // The whole record is compared, so the test does not depend on which property a flip
        // changes.
        const QVariantMap before = *b.board.getShapePropertiesByID(copy);
        menu->trigger(ShapeContextMenu::FLIP_VERTICAL);
        QTRY_VERIFY(*b.board.getShapePropertiesByID(copy) != before);

        // The copy was still selected, and the cut must take the original. It has to vanish from
        // the other canvas, from its own slot and from the page's order.
        a.board.selectShapeByID(tri);
        menu->trigger(ShapeContextMenu::CUT);
        QTRY_VERIFY(!b.board.doesShapeExist(tri));
        QTRY_VERIFY(r.markup()->slot(tri).isUndefined());
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList{copy});
    }
};

QTEST_MAIN(TestMarkupFinishSync)

#include "tst_MarkupFinishSync.moc"
