// The markup data object's formats without a server: object names, page
// records (their AMF3 form byte for byte), shape records, the change test and
// the change-log entry.
#include "AppSharedDataMgr.h"
#include "MarkupLog.h"
#include "ShapeRecords.h"
#include "SharedPageData.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "shell/services/DateUtils.h"

#include <QtTest>

using namespace markup;

// The functions share no state: each builds its values by hand and compares the result with a
// literal, so any of them can run alone.
class TestMarkupData : public QObject {
    Q_OBJECT
private slots:
    void objectNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // Each character is replaced singly, so ": " and ", " become two underscores each, while
        // dots stay.
        QTest::addRow("colon, comma and blanks") << "Ex 1: Lease, p.2.pdf" << "Ex_1__Lease__p.2.pdf_v2";
        // The escape is not decoded to a blank first; only its percent sign is replaced.
        QTest::addRow("a percent escape") << "a%20b.png" << "a_20b.png_v2";
        QTest::addRow("none of the fifteen") << "Ex-9_ä.b.pdf" << "Ex-9_ä.b.pdf_v2";
        QTest::addRow("all fifteen") << "\\/:*?&%~;,<>#| " << QString(15, QLatin1Char('_')) + "_v2";
        QTest::addRow("the panel's default") << "exhibitMarkup.png" << "exhibitMarkup.png_v2";
    }
    void objectNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(AppSharedDataMgr::getSafeSharedObjectName(file), name);
    }

    void rotatedSizes_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // All rows start from a page of 800 by 600. Only a quarter turn either way exchanges the
        // sides; 45 degrees does not enlarge the box.
        QTest::addRow("-90 swaps") << -90.0 << 600.0 << 800.0;
        QTest::addRow("90 swaps") << 90.0 << 600.0 << 800.0;
        QTest::addRow("180 keeps") << 180.0 << 800.0 << 600.0;
        QTest::addRow("45 keeps") << 45.0 << 800.0 << 600.0;
    }
    void rotatedSizes()
    {
        QFETCH(double, rotation);
        QFETCH(double, width);
        QFETCH(double, height);
        const SharedPageData p(1, "u", 800, 600, {}, rotation);
        QCOMPARE(p.backgroundWidthRotated(), width);
        QCOMPARE(p.backgroundHeightRotated(), height);
    }

    void pageRecordDefaultsAndShapeList()
    {
        // Sizes and rotations that are not finite are stored as 0, so later arithmetic on a page
        // never meets NaN or infinity.
        const SharedPageData d(3, QString(), qQNaN(), 10, {}, qInf());
        QCOMPARE(d.backgroundURL, QString());
        QCOMPARE(d.backgroundWidth, 0.0);
        QCOMPARE(d.backgroundRotation, 0.0);
        QCOMPARE(d.id(), QStringLiteral("page_3"));
        QVERIFY(!d.hasBackgroundImage());

        // "a-1" is listed twice on purpose: the comparison and the removal both go by an id's
        // first place.
        SharedPageData p(2, "x", 1, 1, {"a-1", "b-2", "a-1", "c-3"});
        // The given list must match the start of the page's list, so an empty one matches as well.
        QVERIFY(p.compareShapeIDs({}));
        QVERIFY(p.compareShapeIDs({"a-1", "b-2"}));
        QVERIFY(!p.compareShapeIDs({"a-1", "b-2", "a-1"})); // the first "a-1" is at 0
        // "b-2" is on the page, but at 1 and not at 0.
        QVERIFY(!p.compareShapeIDs({"b-2"}));
        // Takes out one entry, the first; the second "a-1" stays, as the next check shows.
        QVERIFY(p.removeShapeID("a-1"));
        QCOMPARE(p.shapeIDs, QStringList({"b-2", "a-1", "c-3"}));
        QVERIFY(!p.removeShapeID("z-9"));
        QCOMPARE(p.toString(), QStringLiteral("pageNumber: 2\nbackgroundURL: x\nshapeIDs: b-2,a-1,c-3"));
    }

    // The typed record goes through the AMF3 codec and back unchanged, and
    // only its own class name reads back as a page.
    void pageRecordAmf3RoundTrip()
    {
        const SharedPageData p(2, "https://h/nstorage/exhibitImage.php?xf=ab&page=2", 816, 1056, {"r-1", "c-2"}, -90);
        const QByteArray bytes = amf::encodeAmf3(p.toValue());
        const auto back = amf::decodeAmf3(bytes);
        QVERIFY(back);
        QCOMPARE(back->className(), SharedPageData::CLASS_ALIAS);
        // Page number, address, width, height, rotation and shape ids.
        QCOMPARE(back->sealedCount(), 6);
        const auto read = SharedPageData::fromValue(*back);
        QVERIFY(read);
        QCOMPARE(*read, p);
        // Encoding what was read gives the same bytes, so a record can pass through a reader and
        // be written back without a difference.
        QCOMPARE(amf::encodeAmf3(read->toValue()), bytes);
        // The trait names in their order on the wire.
        const QByteArray wire = bytes;
        // AMF3 writes the trait names ahead of the values, so their positions in the bytes show
        // the declared order.
        QVERIFY(wire.indexOf("pageNumber") < wire.indexOf("backgroundURL"));
        QVERIFY(wire.indexOf("backgroundRotation") < wire.indexOf("shapeIDs"));

        amf::Value other = p.toValue();
        other.setClassName("whiteboard.data.Other");
        // The foreign name survives encoding and decoding, so it is the name alone that gets the
        // record refused: the fields are the same.
        QVERIFY(!SharedPageData::fromValue(*amf::decodeAmf3(amf::encodeAmf3(other))));
        amf::Value plain = p.toValue();
        // An object without a class name is refused too, although it holds all six fields.
        plain.setClassName({});
        QVERIFY(!SharedPageData::fromValue(plain));
        amf::Value ext = p.toValue();
        // Tested without the codec, since the body of an externalizable object has a layout known
        // only to its class.
        ext.setExternalizable(true);
        QVERIFY(!SharedPageData::fromValue(ext));
    }

    void shapeRecordDecoding()
    {
        // Three names, two values: the third has none; values beyond the names are dropped.
        const QVariantMap m = ShapeRecords::propObjectFromArray({"id,className,x", "r-1", "rect"});
        // The first element lists the names, separated by commas; the values after it belong to
        // them by position.
        QCOMPARE(m.value("className").toString(), QStringLiteral("rect"));
        QVERIFY(!m.contains("x"));
        QCOMPARE(ShapeRecords::propObjectFromArray({"id,className", "r-1", "rect", 9}).size(), 2);
        QVERIFY(ShapeRecords::propObjectFromArray({}).isEmpty());
        // A lone text is not a record array, even if it looks like a list of names.
        QVERIFY(ShapeRecords::propObjectFromValue(amf::Value("id,className")).isEmpty());
        // Through the object's values.
        const amf::Value v = ShapeRecords::toValue(QVariantList{"id,className,x,fillColor", "r-1", "rect", 10, 0xFFFFFFu});
        const QVariantMap back = ShapeRecords::propObjectFromValue(v);
        QCOMPARE(back.value("x").toInt(), 10);
        QCOMPARE(back.value("fillColor").toUInt(), 0xFFFFFFu);
    }

    void looseChangeTest()
    {
        // The new record comes first, the old one second. Values are compared loosely, so the text
        // "5" equals the number 5 and a change of type alone is no change.
        QVERIFY(!ShapeRecords::differs({{"x", "5"}}, {{"x", 5}}));
        QVERIFY(!ShapeRecords::differs({{"x", 5.0}}, {{"x", 5}}));
        QVERIFY(ShapeRecords::differs({{"x", 6}}, {{"x", 5}}));
        QVERIFY(ShapeRecords::differs({{"x", 5}, {"y", 1}}, {{"x", 5}}));  // a new name
        // Only the new record's names are looked at, so a name that has gone missing does not
        // count as a change.
        QVERIFY(!ShapeRecords::differs({{"x", 5}}, {{"x", 5}, {"y", 1}})); // an old name only
        QVERIFY(ShapeRecords::differs({{"t", "a"}}, {{"t", "b"}}));
        // A text that is no number does not equal one.
        QVERIFY(ShapeRecords::differs({{"t", "five"}}, {{"t", 5}}));
    }

    void logEntries()
    {
        // Built in the device's zone, so the expected text holds on any machine: 15:04 there
        // prints as 3:04 PM.
        const QDateTime t(QDate(2026, 12, 27), QTime(15, 4), shell::DateUtils::deviceZone());
        // With an empty user name the "by" part is left out altogether.
        const QString a = MarkupLog::entry(t, MarkupLog::DEFAULT_TIME_MASK, MarkupLog::ADDED, {});
        const QString b = MarkupLog::entry(t.addSecs(60), MarkupLog::DEFAULT_TIME_MASK, MarkupLog::REMOVED, {});
        QCOMPARE(a + b, QStringLiteral("<p>(3:04 PM) Markup Added</p><p>(3:05 PM) Markup Item Removed</p>"));
        // "NN" prints the minutes in two digits, 04. The user's name is escaped before it goes
        // into the span, so its characters cannot end the tag.
        QCOMPARE(MarkupLog::entry(t, "NN", MarkupLog::MODIFIED, "A&B <\"x\">"),
                 QStringLiteral("<p>(04) Markup Modified by <span fontWeight=\"bold\">A&amp;B &lt;&quot;x&quot;&gt;</span></p>"));
    }
};

// Runs on a core application without a display, so nothing here may create a widget.
QTEST_GUILESS_MAIN(TestMarkupData)
#include "tst_MarkupData.moc"
