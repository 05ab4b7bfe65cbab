// The exhibit stamp: its lines, the font fitted to the width and the height
// that follows, the limits, the record and the drawing script. Measured
// with DejaVu Sans (fonts-dejavu-core).
#include "CanvasFixture.h"
#include "PointerDriver.h"
#include "shapes/ExhibitStampTool.h"

#include <QFontInfo>
#include <QtTest>

using namespace markup;

namespace {
// Every measured width and height below depends on the glyphs, so the tests name one font instead
// of taking the system default.
const QString kFont = QStringLiteral("DejaVu Sans");
// The record leaves out the size and the font size on purpose, which makes the stamp start from
// its own minimum. The initials are present but empty.
QVariantMap stampRecord()
{
    return {{"className", "exhibitStamp"}, {"x", 20},           {"y", 30},
            {"fontFamily", kFont},        {"exhibitName", "Exhibit 12"}, {"exhibitHeading", "Plaintiff"},
            {"exhibitWitness", "Jane Roe"}, {"exhibitDate", "01/02/2026"}, {"exhibitInitials", ""}};
}
// Turns a point in shape coordinates into the one handed to the pointer, 10 px further right and
// down.
QPointF at(double x, double y)
{
    return {x + 10, y + 10};
}
} // namespace

class TestExhibitStamp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt quietly substitutes another font when a family is missing, so the resolved family is
        // asked for. A failure in initTestCase keeps the other tests from running with wrong
        // measurements.
        QVERIFY2(QFontInfo(QFont(kFont)).family() == kFont, "DejaVu Sans is needed (fonts-dejavu-core)");
    }

    void linesLimitsAndClamps()
    {
        QVariantMap p = stampRecord();
        auto s = ExhibitStampTool::create(&p);
        // The fourth line joins the date and the initials, and the parentheses stay even when the
        // initials are empty.
        QCOMPARE(s->lineText(3), QString("01/02/2026()"));
        QVERIFY(s->minWidth() > 20 && s->maxWidth() > s->minWidth() && s->maxHeight() > s->minHeight());
        // No size given: the minimum, at size 10.
        QCOMPARE(s->getShapeProperty("width").toInt(), s->minWidth());
        QCOMPARE(s->getShapeProperty("height").toInt(), s->minHeight());
        QCOMPARE(s->fontSize(), 10);
        // Both sizes are far too large and end at their maximum. The font follows the width and
        // stops at 42, the upper limit.
        s->update({{"width", 100000}, {"height", 100000}});
        QCOMPARE(s->getShapeProperty("width").toInt(), s->maxWidth());
        QCOMPARE(s->getShapeProperty("height").toInt(), s->maxHeight());
        QCOMPARE(s->fontSize(), 42);
        // Colours, alphas and the border do not re-measure; any line text does.
        const int measured = s->remeasureCount();
        s->update({{"fillColor", 0x123456u}, {"borderAlpha", 50}, {"borderThickness", 2}});
        QCOMPARE(s->remeasureCount(), measured);
        s->update({{"fillColor", 0x123456u}}); // nothing differs: nothing happens
        QCOMPARE(s->remeasureCount(), measured);
        // One changed text costs exactly one new measurement.
        s->update({{"exhibitName", "Exhibit 12 with a much longer name"}});
        QCOMPARE(s->remeasureCount(), measured + 1);
        const QVariantList rec = s->allShapePropertiesArray();
        // The first entry is a header of 27 comma-separated names and the 27 values follow, 28 in
        // all. A name's value therefore sits one place after its position in the header.
        QCOMPARE(rec.size(), 28);
        QCOMPARE(rec[0].toString().split(',').size(), 27);
        QVERIFY(rec[0].toString().endsWith("exhibitInitials,line01X,line01Y,line02X,line02Y,line03X,line03Y,line04X,line04Y"));
        // The eight line coordinates end the record. line01X is the twentieth name, which puts its
        // value at index 20.
        QCOMPARE(rec[20].toDouble(), s->line(0)->x());
        QCOMPARE(rec[21].toDouble(), double(ExhibitStampTool::PADDING));
        // The line coordinates are written to the record but cannot be read as single properties.
        // The stamp has no SVG form either, so its tag is empty.
        QVERIFY(!s->getShapeProperty("line01X").isValid());
        QCOMPARE(s->svgTag(), QString());
    }

    void fittingPicksTheLargestSizeThatFits()
    {
        QVariantMap p = stampRecord();
        auto s = ExhibitStampTool::create(&p);
        int last = 0, lastHeight = 0;
        // Steps of 17 px sample the whole allowed range without fitting every single width. Going
        // upwards, neither the font size nor the height may ever drop.
        for (int w = s->minWidth(); w <= s->maxWidth(); w += 17) {
            // With true the fitted size is stored in the stamp, which is why fontSize() can be
            // read right after the call.
            const int h = s->calculateFontSizeByWidth(w, true);
            QVERIFY(s->fontSize() >= 10 && s->fontSize() <= 42);
            QVERIFY(s->fontSize() >= last && h >= lastHeight);
            // The longest line fits at this size, and not at the next.
            const QFontMetricsF fits(TextField::fontOf({kFont, s->fontSize()}));
            QVERIFY(fits.horizontalAdvance("Exhibit 12") + 4 <= w - 20 || s->fontSize() == 10);
            // At 42 there is no next size to test, since the search stops there.
            if (s->fontSize() < 42) {
                const QFontMetricsF next(TextField::fontOf({kFont, s->fontSize() + 1}));
                // The text counts with 4 px added and the width with 20 taken off. At a width of
                // 200, a line may measure up to 176 before the size is refused.
                QVERIFY(next.horizontalAdvance("01/02/2026()") + 4 > w - 20);
            }
            last = s->fontSize();
            lastHeight = h;
        }
        // Without store the size stays.
        s->calculateFontSizeByWidth(s->maxWidth(), false);
        // This call just answers with a height. Had it stored its result, later questions about
        // other widths would change the look of the stamp.
        QCOMPARE(s->fontSize(), last);
        // A width below the minimum is raised to it first, so both calls give the same height.
        QCOMPARE(s->calculateFontSizeByWidth(1, false), s->calculateFontSizeByWidth(s->minWidth(), false));
    }

    void tapAndDragFollowWidth()
    {
        testing::Fixture f;
        // The area has to be wide enough for a drag that passes the stamp's maximum width.
        f.area->setSize(QSizeF(900, 600));
        testing::PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::EXHIBIT_STAMP);
        // The font is set before the press, because the press creates the stamp from these
        // settings.
        f.board->toolSettingsRecord("exhibitStamp")->insert("fontFamily", kFont);
        pointer.press(at(50, 50));
        const QString id = f.board->selectedShapeID();
        auto *s = static_cast<ExhibitStampTool *>(f.board->shape(id));
        // A width 40 px above the minimum lies between the limits, so the font lands strictly
        // between 10 and 42 and the checks do not just meet a clamp.
        pointer.moveTo(at(50 + s->minWidth() + 40, 60));
        // The stamp is read after a frame has run, not straight after the move.
        pointer.frames(1);
        const int h1 = s->getShapeProperty("height").toInt();
        const int font1 = s->fontSize();
        // Up or down changes nothing: the height follows the width.
        pointer.moveTo(at(50 + s->minWidth() + 40, 400));
        pointer.frames(1);
        QCOMPARE(s->getShapeProperty("height").toInt(), h1);
        QCOMPARE(s->fontSize(), font1);
        QVERIFY(font1 > 10 && font1 < 42);
        // The height must be the one the fitting gives for this width. False keeps the check from
        // changing the stamp.
        QCOMPARE(h1, s->calculateFontSizeByWidth(s->getShapeProperty("width").toInt(), false));
        pointer.moveTo(at(890, 400));
        pointer.frames(1);
        pointer.release();
        QCOMPARE(s->getShapeProperty("width").toInt(), s->maxWidth());
        QCOMPARE(s->fontSize(), 42);
        QVERIFY(f.takeLog().endsWith("ShapePropsChanged:" + id));
        // "top-left" past the maximum: the right edge stays.
        const int bx = s->getShapeProperty("x").toInt();
        const int bw = s->getShapeProperty("width").toInt();
        f.board->selectShapeByID(id);
        pointer.press(at(bx, 50));
        QCOMPARE(f.board->resizeType(), QString("top-left"));
        pointer.moveTo(at(0, 0));
        pointer.frames(1);
        pointer.release();
        // The new x is counted back from the fixed right edge. The stamp was already at its
        // maximum width, so it stays where it was, although the pointer went to 0.
        QCOMPARE(s->getShapeProperty("x").toInt(), bx + bw - s->maxWidth());
    }

    void shortStampHidesLines()
    {
        QVariantMap p = stampRecord();
        auto s = ExhibitStampTool::create(&p);
        // Only the width is given. The font grows to 42 while the height stays, so the lower lines
        // no longer fit and are hidden.
        s->update({{"width", s->maxWidth()}});
        // The height is held at its minimum, below what size 42 needs.
        QVERIFY(s->line(0)->visible());
        QVERIFY(!s->line(3)->visible());
        // Hiding affects the screen alone; the script still writes all four lines.
        QCOMPARE(s->canvasScript().count(".fillText("), 4);
    }

    void drawingScriptGolden()
    {
        // The width is negative, so the box runs from x -100 to 100. Text is placed from that left
        // edge: -100 + 40.5 = -59.5. Its y is 2 less than the sum, 50 + 10 - 2 = 58.
        const QVariantMap p{{"className", "exhibitStamp"}, {"x", 100},          {"y", 50},
                            {"width", -200},              {"height", 120},      {"borderThickness", 4},
                            {"fontFamily", "Verdana"},    {"fontSize", 14},     {"fontColor", 0x000000u},
                            {"borderColor", 0x0000FFu},   {"fillColor", 0xAEDFEEu}, {"borderAlpha", 100},
                            {"fillAlpha", 50},            {"exhibitName", "Ex \"1\""}, {"exhibitHeading", "Defendant"},
                            {"exhibitWitness", "</script>"}, {"exhibitDate", "01/02/2026"}, {"exhibitInitials", "AB"},
                            {"line01X", 40.5},            {"line01Y", 10},      {"line02X", 50},
                            {"line02Y", 34},              {"line03X", 45},      {"line03Y", 58},
                            {"line04X", 30},              {"line04Y", 82}};
        const QString script = ExhibitStampTool::getCanvasScriptFromProps(p);
        QCOMPARE(script,
                 QString("ctx.fillStyle = \"rgba(174,223,238,0.5)\"; ctx.strokeStyle = \"rgba(0,0,255,1)\"; "
                         "ctx.lineWidth = 4; ctx.beginPath(); ctx.moveTo(-100,58); ctx.lineTo(-100,162); "
                         "ctx.quadraticCurveTo(-100,170,-92,170); ctx.lineTo(92,170); "
                         "ctx.quadraticCurveTo(100,170,100,162); ctx.lineTo(100,58); "
                         "ctx.quadraticCurveTo(100,50,92,50); ctx.lineTo(-92,50); "
                         "ctx.quadraticCurveTo(-100,50,-100,58); ctx.fill(); ctx.stroke(); "
                         "ctx.fillStyle = \"rgb(0,0,0)\"; ctx.font = \"14px Verdana\"; ctx.textBaseline = \"hanging\"; "
                         "ctx.fillText(\"Ex \\u00221\\u0022\", -59.5, 58); ctx.fillText(\"Defendant\", -50, 82); "
                         "ctx.fillText(\"\\u003c/script>\", -55, 106); ctx.fillText(\"01/02/2026(AB)\", -70, 130); "));
        // Each statement ends with a semicolon and a space, the last one included, so scripts of
        // several shapes can be joined without a separator.
        QCOMPARE(script.count("; "), 22);
        QVariantMap noSize = p;
        noSize.remove("fontSize");
        // Without a font size the export takes 10, the same size a new stamp starts with.
        QVERIFY(ExhibitStampTool::getCanvasScriptFromProps(noSize).contains("ctx.font = \"10px Verdana\"; "));
        // A record of another class gives an empty script instead of an error.
        QCOMPARE(ExhibitStampTool::getCanvasScriptFromProps({{"className", "text"}}), QString());
    }

    void hostileRecordIsBounded()
    {
        QVariantMap p = stampRecord();
        // A million characters, an unknown font and a width beyond the int range arrive together.
        // Creation has to cut the text to the line limit before the size is fitted, and the font
        // must still end within 10 to 42.
        p.insert("exhibitName", QString(1 << 20, 'M'));
        p.insert("fontFamily", "No Such Font");
        p.insert("width", 1e12);
        auto s = ExhibitStampTool::create(&p);
        QCOMPARE(s->lineText(0).size(), ExhibitStampTool::MAX_LINE_LENGTH);
        QVERIFY(s->fontSize() >= 10 && s->fontSize() <= 42);
    }
};

// Supplies the main function; the generated code for the Q_OBJECT class has to follow it in this
// same source.
QTEST_MAIN(TestExhibitStamp)
#include "tst_ExhibitStamp.moc"
