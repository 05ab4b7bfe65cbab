// The dashed band and the area-selection layer.
#include "DashedBorder.h"
#include "SelectTool.h"
#include "events/ShapeEvent.h"
#include "shapes/RectangleTool.h"

#include <QtTest>

using namespace markup;

using Spans = QList<QPair<double, double>>;
// The alias keeps the comma of the pair type out of the macro's argument list. The declaration
// lets a span list travel through QVariant, which the data columns and QFETCH rely on.
Q_DECLARE_METATYPE(Spans)

class TestAreaSelection : public QObject {
    Q_OBJECT
private slots:
    // The rows assume a dash of 6 and a gap of 4, so one period is 10 px. At 25 px two periods fit
    // and the remaining 5 px become the last piece, 20 to 25. At 28 px the remaining 8 px are
    // drawn whole, although that is longer than a dash.
    void dashesOfOneSide_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<Spans>("spans");
        QTest::addRow("25 px: two dashes and a piece") << 25.0 << Spans{{0, 6}, {10, 16}, {20, 25}};
        QTest::addRow("28 px: the piece is longer than a dash") << 28.0 << Spans{{0, 6}, {10, 16}, {20, 28}};
        QTest::addRow("under 10 px: nothing") << 9.0 << Spans{};
        // With exactly one period nothing remains, yet the closing piece is still listed with zero
        // length at 10. Code that counts the pieces has to expect it.
        QTest::addRow("10 px: one dash and the rest") << 10.0 << Spans{{0, 6}, {10, 10}};
    }
    void dashesOfOneSide()
    {
        QFETCH(double, length);
        QFETCH(Spans, spans);
        // Each length is laid out once along x and once along y, and both runs must give the same
        // spans.
        for (const bool vertical : {false, true}) {
            const QPointF b = vertical ? QPointF(0, length) : QPointF(length, 0);
            Spans got;
            for (const QLineF &d : DashedBorder::dashes(QPointF(0, 0), b, 6, 4))
                got << qMakePair(vertical ? d.y1() : d.x1(), vertical ? d.y2() : d.x2());
            QCOMPARE(got, spans);
        }
        // Only a side that runs along an axis is divided; a diagonal yields an empty list.
        QVERIFY(DashedBorder::dashes(QPointF(0, 0), QPointF(length, length), 6, 4).empty());
    }

    void bandDrawsItsSidesAndTakesUpdates()
    {
        // A side of 25 px gives three pieces as in the first data row, and a side of 9 px is
        // shorter than one period.
        DashedBorder band(0, 0, 25, 9);
        // The short sides (9 px) get nothing; top and bottom three pieces each.
        QCOMPARE(band.segments().size(), size_t(6));
        // The order matters here: the top's pieces take indexes 0 to 2, so index 3 is the first
        // piece of the bottom side, at y 9.
        QCOMPARE(band.segments()[3].p1(), QPointF(0, 9));
        // Negative extents keep the start corner and run the other way, so the first dash goes
        // from x 100 to 94 and not from the normalised left edge.
        DashedBorder leftwards(100, 100, -25, -25, 1, 0, 6, 4, "top");
        QCOMPARE(leftwards.segments().front(), QLineF(100, 100, 94, 100));
        QCOMPARE(band.alphaFraction(), 0.66);
        // Updates take alpha as a percentage, so 100 is read back as the fraction 1.0. The pieces
        // must survive a change of colour.
        band.update({{"alpha", 100}});
        QCOMPARE(band.alphaFraction(), 1.0);
        QCOMPARE(band.segments().size(), size_t(6));
        // The pen of the drawn item is read too, which proves the update redrew the band and did
        // not just store the number.
        QCOMPARE(band.graphics().items().front().pen.color().alphaF(), 1.0f);
        // A gap and dash that add up to nothing draw no dashes instead of looping.
        band.update({{"dashLength", 0}, {"gapLength", 0}});
        QVERIFY(band.segments().empty());
    }

    void bandSelection_data()
    {
        QTest::addColumn<QPoint>("down");
        QTest::addColumn<QSize>("extent"); // as the frames set it, signed
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QPoint>("corner");
        // Shapes: a at (40,70) 20x10, b at (200,200) 10x10, c at (100,20) 10x10.
        QTest::addRow("a drag left and up is normalised") << QPoint(100, 100) << QSize(-60, -30) << "a"
                                                          << QPoint(40, 70);
        // The band covers x 60 to 100 and y 0 to 70. It meets a only in the corner (60,70) and c
        // only along x 100, so a hit needs a shared area.
        QTest::addRow("touching a box's edge selects nothing") << QPoint(60, 0) << QSize(40, 70) << ""
                                                               << QPoint();
        QTest::addRow("a band of zero size selects nothing") << QPoint(45, 75) << QSize(0, 0) << "" << QPoint();
        // A band starts at 1x1 on the press, so this row stands for a plain click without a drag.
        QTest::addRow("a 1x1 band selects the shape under the pixel") << QPoint(45, 75) << QSize(1, 1) << "a"
                                                                      << QPoint(45, 75);
        QTest::addRow("a large band selects several") << QPoint(0, 0) << QSize(300, 300) << "a,b,c"
                                                      << QPoint(0, 0);
    }
    void bandSelection()
    {
        QFETCH(QPoint, down);
        QFETCH(QSize, extent);
        QFETCH(QString, selected);
        QFETCH(QPoint, corner);
        ShapeRegistry shapes;
        const auto add = [&](const QString &id, int x, int y, int w, int h) {
            // A hairline outline adds nothing to the box.
            const QVariantMap p{{"id", id},       {"className", "rect"}, {"x", x}, {"y", y},
                                {"width", w},     {"height", h},         {"lineThickness", 0}};
            shapes.emplace(id, RectangleTool::create(&p));
        };
        add("a", 40, 70, 20, 10);
        add("b", 200, 200, 10, 10);
        add("c", 100, 20, 10, 10);
        auto layer = std::make_shared<SelectTool>(shapes);
        QStringList got;
        QPoint gotCorner;
        // The cast holds because the layer sends this type as a ShapeEvent. Each event appends one
        // entry, so the later comparison also checks how many were sent.
        layer->addEventListener(ShapeEvent::SHAPE_SELECT, [&](MarkupEvent &e) {
            const auto &se = static_cast<ShapeEvent &>(e);
            got << se.shapeID();
            gotCorner = QPoint(int(se.localX()), int(se.localY()));
        });
        layer->beginSelection(down.x(), down.y());
        QVERIFY(layer->isSelecting());
        QVERIFY(layer->band());
        // The 1x1 row skips the update on purpose, and the size check below then sees the size set
        // by the press itself.
        if (extent != QSize(1, 1))
            layer->updateSelectionArea(extent.width(), extent.height());
        QCOMPARE(layer->measuredSize(), QSizeF(std::abs(extent.width()), std::abs(extent.height())));
        // Ending the selection sends the event and then leaves no band and no child behind,
        // whether or not something was hit.
        layer->endSelection();
        QVERIFY(!layer->isSelecting());
        QVERIFY(!layer->band());
        QCOMPARE(layer->numChildren(), 0);
        // Several shapes arrive as one event with the ids joined by commas. When nothing is hit,
        // no event is sent at all, rather than one with an empty id.
        QCOMPARE(got, selected.isEmpty() ? QStringList() : QStringList{selected});
        if (!selected.isEmpty())
            QCOMPARE(gotCorner, corner);
    }

    void hiddenShapesCanStillBeSelected()
    {
        ShapeRegistry shapes;
        const QVariantMap p{{"id", "h"}, {"className", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
        shapes.emplace("h", RectangleTool::create(&p));
        shapes["h"]->setVisible(false);
        // The hit test works on the boxes in the registry and does not consult visibility. It
        // needs no layer instance, just the shapes and a rectangle.
        QCOMPARE(SelectTool::hits(shapes, QRectF(0, 0, 5, 5)), QStringList{"h"});
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated meta-object code has to be
// included after it or the program does not link.
QTEST_MAIN(TestAreaSelection)
#include "tst_AreaSelection.moc"
