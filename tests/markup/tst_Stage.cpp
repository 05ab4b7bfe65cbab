// The display tree under the canvas: hit testing through transforms, frames
// from the app's clock, and repaints limited to what changed.
#include "display/Stage.h"
#include "clock/Clock.h"

#include <QtTest>

using namespace markup;

namespace {
// Checks the display tree with plain filled boxes whose expected pixels and hits can be worked out
// by hand. Each box is drawn from its own (0, 0) and placed with move, so its parents' offset and
// scale apply to it as a whole. Frames are run either by a virtual clock or by calling frame()
// directly, and the tests then read the picture and the repainted region.
std::shared_ptr<DisplayObject> box(double x, double y, double w, double h, uint32_t rgb)
{
    auto node = std::make_shared<DisplayObject>();
    node->graphics().beginFill(rgb, 1);
    node->graphics().drawRect(0, 0, w, h);
    node->graphics().endFill();
    node->move(x, y);
    return node;
}
} // namespace

class TestStage : public QObject {
    Q_OBJECT
private slots:
    void hitTestingFollowsTransformsAndOrder()
    {
        Stage stage(QSize(200, 200));
        auto area = std::make_shared<DisplayObject>();
        area->move(50, 50);
        area->setScale(2, 2);
        stage.addChild(area);
        auto low = box(0, 0, 20, 20, 0xFF0000);
        auto high = box(10, 10, 20, 20, 0x00FF00);
        area->addChild(low);
        area->addChild(high);
        // (75,75) is area (12.5,12.5): both boxes, the later one on top.
        auto under = stage.objectsUnderPoint(QPointF(75, 75));
        QCOMPARE(under.size(), size_t(2));
        // The list runs from back to front, so the topmost node is the last.
        QCOMPARE(under.back(), high.get());
        QCOMPARE(stage.pressTarget(QPointF(75, 75)), high.get());
        // Index 0 is the back, so the lower box now covers the other where they overlap.
        area->setChildIndex(high.get(), 0);
        QCOMPARE(stage.pressTarget(QPointF(75, 75)), low.get());
        high->setVisible(false);
        // This is (27.5, 27.5) in the area, which only the hidden box covers, as the other ends at
        // 20.
        QCOMPARE(stage.objectsUnderPoint(QPointF(105, 105)).size(), size_t(0));
        // A press that hits no child goes to the stage itself. The cast gives QCOMPARE two
        // pointers of one type.
        QCOMPARE(stage.pressTarget(QPointF(5, 5)), static_cast<DisplayObject *>(&stage));
        // A node that takes no presses hands them to its parent.
        low->setMouseEnabled(false);
        area->setMouseEnabled(true);
        QCOMPARE(stage.pressTarget(QPointF(55, 55)), area.get());
        // Scale comes before offset: 10 * 2 + 50 = 70.
        QCOMPARE(low->localToGlobal(QPointF(10, 10)), QPointF(70, 70));
    }

    void framesComeFromTheClock()
    {
        clk::VirtualClock clock;
        Stage stage(QSize(50, 50));
        auto node = box(0, 0, 10, 10, 0x0000FF);
        stage.addChild(node);
        int ticks = 0;
        node->addEventListener(PointerEvent::ENTER_FRAME, [&](MarkupEvent &) { ++ticks; });
        stage.startFrames(clock, 16);
        // One millisecond short of the interval, so no frame is due yet.
        clock.advance(15);
        QCOMPARE(stage.frameCount(), 0);
        clock.advance(1);
        QCOMPARE(stage.frameCount(), 1);
        QCOMPARE(ticks, 1);
        QCOMPARE(stage.picture().pixelColor(5, 5), QColor(Qt::blue));
        // The clock goes from 16 to 48, past two more intervals, and both frames are delivered.
        clock.advance(32);
        QCOMPARE(ticks, 3);
        stage.stopFrames();
        clock.advance(100);
        QCOMPARE(ticks, 3);
    }

    void aFrameRepaintsOnlyWhatMoved()
    {
        Stage stage(QSize(400, 400));
        std::vector<std::shared_ptr<DisplayObject>> nodes;
        for (int i = 0; i < 10; ++i) {
            nodes.push_back(box(i * 40, 0, 30, 30, 0xFF0000));
            stage.addChild(nodes.back());
        }
        stage.frame();
        QCOMPARE(stage.picture().pixelColor(15, 15), QColor(Qt::red));
        // Nothing changed since the last frame, so nothing may be repainted.
        stage.frame();
        QVERIFY(stage.lastRepaint().isEmpty());

        nodes[0]->move(0, 200);
        stage.frame();
        const QRect repainted = stage.lastRepaint().boundingRect();
        // Both the old and the new place must be covered: the old one to clear the box away, the
        // new one to draw it.
        QVERIFY(repainted.contains(QRect(0, 0, 30, 30)));
        QVERIFY(repainted.contains(QRect(0, 200, 30, 30)));
        // The box ends at 30 and its neighbour starts at 40. The limit leaves a little slack for
        // edges but rules out repainting the whole row.
        QVERIFY(repainted.right() < 40 + 2);
        QCOMPARE(stage.picture().pixelColor(15, 15), QColor(Qt::white));
        QCOMPARE(stage.picture().pixelColor(15, 215), QColor(Qt::red));
        QCOMPARE(stage.picture().pixelColor(55, 15), QColor(Qt::red));

        // The vector still owns the node, so it is the removal that causes the repaint, not the
        // node's destruction.
        stage.removeChild(nodes[1].get());
        stage.frame();
        QCOMPARE(stage.picture().pixelColor(55, 15), QColor(Qt::white));
    }
};

QTEST_MAIN(TestStage)
#include "tst_Stage.moc"
