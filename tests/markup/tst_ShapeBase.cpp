// The shape base's statics and border placement, and the tool settings store.
#include "ExportText.h"
#include "ResizeBorder.h"
#include "ShapeProps.h"
#include "shapes/RectangleTool.h"

#include <QRegularExpression>
#include <QtTest>

using namespace markup;

// Checks the static helpers that turn colours, sizes and texts into strings, then the shape ids,
// the resize border and the stored tool settings. The table tests come in pairs: Qt runs the slot
// whose name ends in _data first, then calls the slot with the plain name once per row, where
// QFETCH reads the columns by the names given to addColumn. The later slots build a RectangleTool
// or a ShapeProps directly, with no canvas or stage. No slot leaves state for another, so each can
// run alone.
class TestShapeBase : public QObject {
    Q_OBJECT
private slots:
    void colorChannels_data()
    {
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        // The colour is packed as 0xRRGGBB: AE is 174, DF is 223 and EE is 238. "all" joins them
        // in that order with commas and no spaces.
        QTest::addRow("all three joined") << 0xAEDFEEu << "all" << "174,223,238";
        QTest::addRow("red") << 0xAEDFEEu << "red" << "174";
        QTest::addRow("Red, any case") << 0xAEDFEEu << "Red" << "174";
        QTest::addRow("RED") << 0xAEDFEEu << "RED" << "174";
        QTest::addRow("green") << 0xAEDFEEu << "green" << "223";
        QTest::addRow("blue") << 0xAEDFEEu << "blue" << "238";
        QTest::addRow("an unknown channel is empty") << 0xAEDFEEu << "alpha" << "";
        QTest::addRow("leading zeros put blue last") << 0x0000FFu << "all" << "0,0,255";
        // 0x1FF0000 is 0xFF0000 with bit 24 set as well. Without a mask the red part would be
        // 0x1FF and print as 511.
        QTest::addRow("bits above 24 do not count") << 0x1FF0000u << "all" << "255,0,0";
    }
    void colorChannels()
    {
        QFETCH(uint, color);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        QCOMPARE(ToolBase::getColorChannel(color, channel), text);
    }

    void ratios_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("ratio");
        // The greatest common divisor is 160, and 640 / 160 = 4, 480 / 160 = 3.
        QTest::addRow("640 by 480") << 640.0 << 480.0 << "4:3";
        QTest::addRow("480 by 640, the larger first") << 480.0 << 640.0 << "4:3";
        QTest::addRow("300 by 200") << 300.0 << 200.0 << "3:2";
        // NaN equals nothing, itself included, so a divisor loop that waits for a zero remainder
        // would not end by itself.
        QTest::addRow("NaN does not hang") << std::nan("") << 3.0 << "NaN:NaN";
    }
    void ratios()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, ratio);
        QCOMPARE(ToolBase::getRatioFromDimensions(a, b), ratio);
    }

    void textsAreEscapedForTheirPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("xml");
        QTest::addRow("plain text is left") << "Exhibit 12" << "Exhibit 12" << "Exhibit 12";
        QTest::addRow("quotes") << "say \"hi\" 'now'" << "say \\u0022hi\\u0022 \\u0027now\\u0027"
                                << "say &quot;hi&quot; &apos;now&apos;";
        // The script form escapes only the opening bracket, which is enough to stop an HTML parser
        // from seeing an end tag there. The XML form escapes both brackets.
        QTest::addRow("a closing script tag") << "</script>" << "\\u003c/script>" << "&lt;/script&gt;";
        QTest::addRow("backslash and line ends") << "a\\b\nc\rd" << "a\\u005cb\\u000ac\\u000dd" << "a\\b\nc\rd";
        QTest::addRow("ampersand") << "R&D" << "R&D" << "R&amp;D";
    }
    void textsAreEscapedForTheirPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        QFETCH(QString, xml);
        QCOMPARE(ExportText::scriptString(text), script);
        QCOMPARE(ExportText::xmlText(text), xml);
    }

    void newIdsHaveTheirForm()
    {
        const QString a = ToolBase::newShapeId();
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(a).hasMatch());
        QVERIFY(a != ToolBase::newShapeId());
        // A record without an id still gives a shape with one: 32 hex digits and 4 hyphens make 36
        // characters.
        const QVariantMap noId{{"className", "rect"}};
        QCOMPARE(RectangleTool::create(&noId)->id().size(), 36);
    }

    void borderCoversAShapeWithNegativeWidth()
    {
        // The anchor is at x 50 and the width runs left from it, so the rectangle covers 20 to 50.
        const QVariantMap props{{"id", "r"}, {"x", 50}, {"y", 0}, {"width", -30}, {"height", 20}};
        auto rect = RectangleTool::create(&props);
        QVERIFY(!rect->shapeBorder());
        rect->setShapeBorder(true);
        QVERIFY(rect->shapeBorder());
        // The shape itself moves to the left edge, 50 - 30 = 20. Border and figure sit 30 to the
        // right inside it, which puts their origin back on the anchor at 50.
        QCOMPARE(rect->border()->x(), 30.0);
        QCOMPARE(rect->figure()->x(), 30.0);
        QCOMPARE(rect->x(), 20.0);
        QCOMPARE(rect->border()->resizePoints(), 8);
        QCOMPARE(rect->border()->borderAlphaFraction(), 0.66);
        // The handle named top-left sits on the anchor.
        const QPointF anchor = rect->border()->childByName("top-left")->localToGlobal(QPointF(4, 4));
        QCOMPARE(anchor, QPointF(50, 0));
        rect->update({{"width", 40}});
        QCOMPARE(rect->border()->borderWidth(), 40);
        // With a positive width the anchor is the left edge again, so the border needs no offset.
        QCOMPARE(rect->border()->x(), 0.0);
        rect->setShapeBorder(false);
        QVERIFY(!rect->shapeBorder());
    }

    void settingsStore()
    {
        ShapeProps props;
        // A property the tool has no setting for is refused, and the tool's defaults stay as they
        // were.
        QVERIFY(!props.setShapeProperty("rect", "arrows", 2));
        QCOMPARE(props.getShapeProperties("rect"), ShapeProps::defaults("rect"));
        QVERIFY(!props.setShapeProperty("select", "lineColor", 1));
        QVERIFY(!props.settings("select"));

        // One known property is enough for success, and the unknown one beside it is dropped. A
        // map with only unknown names fails.
        QVERIFY(props.setShapeProperties("text", {{"fontSize", 18}, {"size", 18}}));
        QCOMPARE(props.getShapeProperty("text", "fontSize"), QVariant(18));
        QVERIFY(!props.getShapeProperties("text").contains("size"));
        QVERIFY(!props.setShapeProperties("text", {{"size", 18}}));

        QCOMPARE(props.getShapeProperties("no_tool"), QVariantMap());
        QCOMPARE(props.settings("line"), props.settings("line"));
        // settings() hands out the stored map itself, so an insert through it shows up in later
        // reads without a setter call.
        props.settings("line")->insert("arrows", 3);
        QCOMPARE(props.getShapeProperty("line", "arrows"), QVariant(3));
        QVERIFY(!props.getShapeProperty("exhibitStamp", "fontSize").isValid());
        QCOMPARE(props.getShapeProperty("exhibitStamp", "fillColor").toUInt(), 0xAEDFEEu);
        QCOMPARE(props.getShapeProperty("wedge", "angle"), QVariant(180));
        QCOMPARE(props.getShapeProperty("poly", "points"), QVariant(5));
        QCOMPARE(props.getShapeProperty("tri", "type"), QVariant(0));
    }
};

QTEST_MAIN(TestShapeBase)
#include "tst_ShapeBase.moc"
