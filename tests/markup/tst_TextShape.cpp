// The text box: sizes, the prompt, editing through the canvas, its gestures,
// and the export line layout, measured with DejaVu Sans (fonts-dejavu-core).
#include "CanvasFixture.h"
#include "PointerDriver.h"
#include "ResizeBorder.h"
#include "shapes/TextTool.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace markup;

namespace {
// Checks the text box from three sides: records turned straight into shapes, gestures and keys
// sent through a fixture's canvas, and the SVG and canvas script written on export. A record goes
// in as a property map, and results are read back from the shape's properties, its field or the
// export text. One font family is used for the records because line breaks depend on glyph widths,
// and the layout test measures with the same font. The pointer tests give drawing area coordinates
// and shift them to stage coordinates.
const QString kFont = QStringLiteral("DejaVu Sans");

// Builds a full record so that a test names only what it cares about. The box's top left is (10,
// 20), which the export checks rely on.
QVariantMap textRecord(const QString &text, int w = 200, int h = 44, int size = 16)
{
    return {{"id", "t1"},     {"className", "text"}, {"x", 10},       {"y", 20},
            {"width", w},     {"height", h},         {"fontFamily", kFont}, {"fontColor", 0xFF0000u},
            {"fontSize", size}, {"bold", false},     {"italic", false}, {"underline", false},
            {"text", text}};
}
// Turns a drawing area point into a stage point, as the area starts at (10, 10) on the stage.
QPointF at(double x, double y)
{
    return {x + 10, y + 10};
}
// Returns the text of the exported lines in order, still escaped. The pattern stops at the next
// "<", which works because a "<" in the text itself is written as an entity.
QStringList tspans(const QString &svg)
{
    QStringList out;
    static const QRegularExpression re("<tspan x=\"[^\"]*\" y=\"[^\"]*\">([^<]*)</tspan>");
    for (auto it = re.globalMatch(svg); it.hasNext();)
        out << it.next().captured(1);
    return out;
}
} // namespace

class TestTextShape : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before the tests, and a failure here keeps them from running. Qt silently
    // substitutes a font that is not installed, so the family that was really found is compared
    // with the one asked for.
    void initTestCase()
    {
        QVERIFY2(QFontInfo(QFont(kFont)).family() == kFont, "DejaVu Sans is needed (fonts-dejavu-core)");
    }

    void sizeClamps_data()
    {
        QTest::addColumn<QVariant>("w");
        QTest::addColumn<QVariant>("h");
        QTest::addColumn<QSize>("size");
        QTest::newRow("none") << QVariant() << QVariant() << QSize(200, 44);
        // A positive size below the minimum is raised to it, 100 by 22. The height of 21 is just
        // one short.
        QTest::newRow("small") << QVariant(1) << QVariant(21) << QSize(100, 22);
        // Zero and negative sizes count as not given and take the default of 200 by 44, not the
        // minimum.
        QTest::newRow("zero and negative") << QVariant(0) << QVariant(-5) << QSize(200, 44);
        QTest::newRow("large enough") << QVariant(150) << QVariant(30) << QSize(150, 30);
    }
    void sizeClamps()
    {
        QFETCH(QVariant, w);
        QFETCH(QVariant, h);
        QFETCH(QSize, size);
        QVariantMap p{{"className", "text"}};
        // An invalid variant leaves the key out of the record, which is a different case from a
        // zero.
        if (w.isValid())
            p.insert("width", w);
        if (h.isValid())
            p.insert("height", h);
        const auto t = TextTool::create(&p);
        QCOMPARE(QSize(t->getShapeProperty("width").toInt(), t->getShapeProperty("height").toInt()), size);
        // Width and height are items 5 and 6 of the property array, so a change in its order
        // breaks this check.
        QCOMPARE(t->allShapePropertiesArray().mid(5, 2), QVariantList({size.width(), size.height()}));
        QCOMPARE(QSizeF(t->width(), t->height()), QSizeF(size));
    }

    // The prompt lives only in the field, with its own font and colour. The record keeps an empty
    // text, and focus swaps the prompt for the record's text and colour until the field loses it
    // again.
    void promptIsShownNeverStored()
    {
        const QVariantMap p = textRecord("");
        const auto t = TextTool::create(&p);
        TextField *f = t->textField();
        QCOMPARE(f->text(), QString("Enter Text Here"));
        QCOMPARE(f->textColor(), 0x555555u);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(f->format(), (TextFormat{"Verdana", 12, false, true, false}));
        QCOMPARE(t->allShapePropertiesArray().value(13), QVariant(""));
        // An empty text is exported as one blank line, not as the prompt.
        QCOMPARE(tspans(t->svgTag()), QStringList{" "});
        f->setFocus(true);
        QCOMPARE(f->text(), QString());
        QCOMPARE(f->textColor(), 0xFF0000u);
        f->setFocus(false);
        QCOMPARE(f->text(), QString("Enter Text Here"));
    }

    void typingWritesOncePerChangedKeystroke()
    {
        testing::Fixture f;
        testing::PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::TEXT);
        pointer.press(at(40, 40));
        pointer.moveTo(at(240, 100));
        pointer.frames(2);
        const QString id = f.board->selectedShapeID();
        auto *t = static_cast<TextTool *>(f.board->shape(id));
        QVERIFY(t->textField()->outline()); // a box just dragged out, until its border shows
        pointer.release();
        QVERIFY(t->shapeBorder());
        QVERIFY(!t->textField()->outline());
        f.takeLog();
        // A press inside the selected box gives its field the keyboard and
        // only selects the box: no move starts.
        pointer.press(at(120, 70));
        QVERIFY(!f.board->isDragging());
        pointer.release();
        QVERIFY(t->hasTextFocus());
        // Drops what the press logged, so that the count below covers the edits alone.
        f.takeLog();
        TextField *field = t->textField();
        field->insert("a");
        field->insert("b");
        field->backspace();
        field->deleteForward(); // at the end: nothing changes
        // The cursor is at the end, so this key changes nothing. It shows that the field takes the
        // key before the canvas could delete the box.
        f.stage.keyDown(Qt::Key_Delete); // edits the text, never the canvas
        QVERIFY(f.board->doesShapeExist(id));
        // Two inserts and one backspace make three announcements. The two deletes at the end of
        // the text add none.
        QCOMPARE(f.takeLog(), QStringList(3, "ShapePropsChanged:" + id));
        QCOMPARE(t->getShapeProperty("text"), QVariant("a"));
        // A press elsewhere takes the keyboard away; Delete then deletes.
        f.board->setTool(Whiteboard::SELECT);
        pointer.press(at(350, 250));
        pointer.release();
        QVERIFY(!t->hasTextFocus());
        // Selecting by id does not give the field the keyboard, so the next Delete reaches the
        // canvas.
        f.board->selectShapeByID(id);
        f.stage.keyDown(Qt::Key_Delete);
        QVERIFY(!f.board->doesShapeExist(id));
        // Under no tool a box shows its text but takes no edits.
        const QString id2 = *f.board->createShape(textRecord("keep"));
        f.board->setTool(Whiteboard::NO_TOOL);
        auto *t2 = static_cast<TextTool *>(f.board->shape(id2));
        t2->textField()->setFocus(true);
        t2->textField()->insert("x");
        QCOMPARE(t2->getShapeProperty("text"), QVariant("keep"));
        QVERIFY(!t2->textField()->outline()); // a box from a record has no outline
    }

    // Each row gives a handle, the point to grab, the point to drag to and the rectangle that must
    // be stored, all in drawing area coordinates.
    void gesturesHoldTheMinimum_data()
    {
        QTest::addColumn<QString>("handle"); // "" draws a new box from (200, 100)
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("stored");
        // Dragging left of and above the start does not turn the box over. It stays at the pressed
        // point with the minimum size.
        QTest::newRow("drawn leftward") << "" << QPointF(200, 100) << QPointF(50, 40) << QRect(200, 100, 100, 22);
        // The right edge stays at 250, so the minimum width of 100 stops the left edge at 150. The
        // bottom stays at 94, which leaves a height of 94 - 60 = 34.
        QTest::newRow("top-left dragged right past the minimum")
            << "top-left" << QPointF(50, 50) << QPointF(250, 60) << QRect(150, 60, 100, 34);
        // The top left stays at (50, 50) while both sides stop at their minimum.
        QTest::newRow("bottom-right dragged up and left") << "bottom-right" << QPointF(250, 94) << QPointF(0, 0)
                                                          << QRect(50, 50, 100, 22);
    }
    void gesturesHoldTheMinimum()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, to);
        QFETCH(QRect, stored);
        testing::Fixture f;
        testing::PointerDriver pointer(f.stage);
        QString id;
        if (handle.isEmpty()) {
            f.board->setTool(Whiteboard::TEXT);
        } else {
            // Placed at (50, 50), this box ends at (250, 94), which gives the corners that the
            // rows grab.
            QVariantMap r = textRecord("x", 200, 44);
            r.insert("x", 50);
            r.insert("y", 50);
            id = *f.board->createShape(r);
            f.board->setTool(Whiteboard::SELECT);
            f.board->selectShapeByID(id);
        }
        pointer.press(at(grab.x(), grab.y()));
        // Makes sure the press hit the intended handle. Otherwise the drag would test some other
        // gesture.
        if (!handle.isEmpty())
            QCOMPARE(f.board->resizeType(), handle);
        // A new box gets its id from the press, so it can be read only now. For an existing box
        // this is the id it already had.
        id = f.board->selectedShapeID();
        pointer.moveTo(at(to.x(), to.y()));
        pointer.frames(3);
        pointer.release();
        ToolBase *t = f.board->shape(id);
        QCOMPARE(QRect(t->getShapeProperty("x").toInt(), t->getShapeProperty("y").toInt(),
                       t->getShapeProperty("width").toInt(), t->getShapeProperty("height").toInt()),
                 stored);
    }

    void exportLayout()
    {
        // Wraps at the box's width and runs past its height; a blank line is one blank.
        const QVariantMap p = textRecord("alpha beta gamma delta epsilon\n\nzeta <&\"", 100, 22);
        const QString svg = TextTool::getSvgTagFromProps(p);
        QVERIFY2(svg.startsWith("<text x=\"10\" y=\"20\" font-family=\"DejaVu Sans\" fill=\"#ff0000\" font-size=\"16px\" "
                                "font-weight=\"normal\" font-style=\"normal\" text-decoration=\"none\"><tspan x=\"10\" y=\""),
                 qPrintable(svg));
        const QStringList lines = tspans(svg);
        // At least three lines from the first paragraph, one blank line and the last line.
        QVERIFY2(lines.size() >= 5, qPrintable(svg));
        QVERIFY(lines.contains(" "));
        QCOMPARE(lines.last(), QString("zeta &lt;&amp;&quot;"));
        const QFontMetricsF m(TextField::fontOf({kFont, 16}));
        QStringList words;
        for (QString l : lines) {
            // The ampersand is restored last. Done first, it would turn "&amp;lt;" into "&lt;",
            // which the next step would wrongly read as "<".
            l.replace("&lt;", "<").replace("&quot;", "\"").replace("&amp;", "&");
            // The field keeps a gutter on both sides, so a line has less room than the box's 100.
            // Blanks at a line's ends do not count against it.
            QVERIFY2(m.horizontalAdvance(l.trimmed()) <= 100 - 2 * TextField::GUTTER, qPrintable(l));
            words += l.split(' ', Qt::SkipEmptyParts);
        }
        // The words come back whole and in order, so wrapping neither loses nor splits them.
        QCOMPARE(words.mid(0, 5), QStringList({"alpha", "beta", "gamma", "delta", "epsilon"}));
        // Baselines step by the line height from the box's top.
        static const QRegularExpression ys("<tspan x=\"10\" y=\"([^\"]*)\">");
        QList<double> base;
        for (auto it = ys.globalMatch(svg); it.hasNext();)
            base << it.next().captured(1).toDouble();
        QCOMPARE(base.size(), lines.size());
        // The first baseline lies one full line height below the box's top at 20. With a height of
        // 19, for example, the baselines would be 39, 58 and 77.
        const double h = base[0] - 20;
        QVERIFY(h > 16 && h < 24);
        for (int i = 0; i < base.size(); ++i)
            QCOMPARE(base[i], 20 + h * (i + 1));
        const QString script = TextTool::getCanvasScriptFromProps(p, "c");
        QVERIFY(script.startsWith("c.fillStyle = \"rgb(255,0,0)\";c.font = \"16px DejaVu Sans\"; c.fillText(\"alpha"));
        QVERIFY(script.contains("c.fillText(\"zeta \\u003c&\\u0022\",10,"));
        // A record of another class gives no tag at all.
        QCOMPARE(TextTool::getSvgTagFromProps({{"className", "rect"}}), QString());
    }

    void badInputIsBounded()
    {
        // The timer starts before the shape is created, so the limit covers loading as well as
        // export.
        QElapsedTimer t;
        t.start();
        // 1 << 20 is 1,048,576 letters without a blank, so the text offers no word break to wrap
        // at. The shape keeps only the first MAX_TEXT_LENGTH of them.
        QVariantMap p = textRecord(QString(1 << 20, QLatin1Char('w')));
        p.insert("fontFamily", "No Such Font \" <x>");
        p.insert("fontSize", 1e9);
        const auto s = TextTool::create(&p);
        QCOMPARE(s->getShapeProperty("text").toString().size(), TextTool::MAX_TEXT_LENGTH);
        const QString svg = s->svgTag();
        // The font name goes into a quoted attribute, where a raw quote would end the value early.
        QVERIFY(svg.contains("font-family=\"No Such Font &quot; &lt;x&gt;\""));
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
    }
};

QTEST_MAIN(TestTextShape)
#include "tst_TextShape.moc"
