// The whole road of a markup gesture: a user draws on one viewer's canvas
// with the pointer (sampled on stepped frames) or types into a text box
// through the widget that shows the canvas, the record goes through the test
// media server on loopback, and the other viewer's canvas paints the shape.
#include "../PictureDiff.h"
#include "../PointerDriver.h"
#include "SyncRig.h"
#include "display/StageWidget.h"
#include "ShapeProps.h"
#include "shapes/PencilTool.h"

using namespace markup;
using markup::testing::PointerDriver;
using markup::testing::differingPixels;
using rig::Rig;
using rig::Viewer;

class TestMarkupEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> m_rig;
    std::unique_ptr<Viewer> m_a, m_b;
    QStringList m_aEvents;
    std::unique_ptr<QSignalSpy> m_writes;

    // The slot writes the server took for one slot.
    int writesOf(const QString &slot) const
    {
        return int(std::count_if(m_writes->begin(), m_writes->end(),
                                 [&](const QList<QVariant> &w) { return w.at(0).toString() == slot; }));
    }
    // B's picture once it has painted its shapes.
    QImage shownOnB()
    {
        m_b->stage.frame();
        return m_b->stage.picture().copy();
    }
    // B has the shape, with A's record; the server's page 2 lists it.
    bool arrived(const QString &id)
    {
        if (!QTest::qWaitFor([&] { return m_b->board.doesShapeExist(id); }, 5000))
            return false;
        return QTest::qWaitFor([&] {
            return m_b->board.getShapePropertiesArrayByID(id) == m_a->board.getShapePropertiesArrayByID(id)
                && m_rig->serverPage(2) && m_rig->serverPage(2)->shapeIDs.contains(id);
        }, 5000);
    }

private slots:
    // Two viewers on page 2 of a three-page exhibit; A's canvas events recorded.
    void init()
    {
        m_rig = std::make_unique<Rig>();
        QVERIFY(m_rig->start());
        QVERIFY(m_rig->seed(3));
        m_a = std::make_unique<Viewer>();
        m_b = std::make_unique<Viewer>();
        QVERIFY(m_a->join(m_rig->url(), "A", m_rig->dataServer()));
        QVERIFY(m_b->join(m_rig->url(), "B", m_rig->dataServer()));
        m_a->mgr->jumpToPage(2);
        for (Viewer *v : {m_a.get(), m_b.get()})
            QTRY_COMPARE(v->pageColour(), QColor(Qt::green));
        m_aEvents.clear();
        m_a->board.addEventListener(Whiteboard::SHAPE_SELECTED, [this](MarkupEvent &e) { m_aEvents << e.type(); });
        m_a->board.addEventListener(ShapeEvent::SHAPE_PROPS_CHANGED, [this](MarkupEvent &e) {
            m_aEvents << e.type() + ":" + static_cast<ShapeEvent &>(e).shapeID();
        });
        m_writes = std::make_unique<QSignalSpy>(m_rig->markup(), &mediaserver::ServerSharedObject::changed);
    }
    void cleanup()
    {
        m_writes.reset();
        m_a.reset();
        m_b.reset();
        m_rig.reset();
    }

    void circleDraggedOnPageTwo()
    {
        PointerDriver pointer(m_a->stage);
        m_a->board.setTool(Whiteboard::CIRCLE);
        const QImage before = shownOnB();
        pointer.drag({100, 100}, {220, 180}, 6);
        const QString id = m_a->board.selectedShapeID();
        QCOMPARE(m_aEvents, QStringList({"shape_selected", "ShapePropsChanged:" + id}));
        const ToolBase *made = m_a->board.shape(id);
        QCOMPARE(QRectF(made->getShapeProperty("x").toDouble(), made->getShapeProperty("y").toDouble(),
                        made->getShapeProperty("width").toDouble(), made->getShapeProperty("height").toDouble()),
                 QRectF(100, 100, 120, 80));
        QVERIFY(arrived(id));
        QCOMPARE(m_b->board.shape(id)->className(), QString("circle"));
        QCOMPARE(writesOf(id), 1);
        // B paints a black ellipse: its middle is filled, the box's corners are not.
        const QImage after = shownOnB();
        QCOMPARE(QColor(after.pixel(160, 140)), QColor(Qt::black));
        QCOMPARE(QColor(after.pixel(160, 104)), QColor(Qt::black));
        QCOMPARE(QColor(after.pixel(104, 104)), QColor(before.pixel(104, 104)));
        QCOMPARE(QColor(after.pixel(216, 176)), QColor(before.pixel(216, 176)));
        QCOMPARE(differingPixels(before, after, QRect(0, 0, 100, 100)), 0);
    }

    // Typing through the widget that shows A's canvas writes the box's record
    // once per keystroke that changed the text; B shows the text.
    void textTypedThroughTheWidget()
    {
        StageWidget widget(m_a->stage);
        widget.show();
        PointerDriver pointer(m_a->stage);
        m_a->board.setTool(Whiteboard::TEXT);
        pointer.drag({60, 300}, {300, 360});
        const QString id = m_a->board.selectedShapeID();
        QVERIFY(arrived(id));
        const QImage before = shownOnB();
        QCOMPARE(writesOf(id), 1);
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(80, 320)); // into the box, off its middle handle
        QVERIFY(m_a->board.shape(id)->hasTextFocus());
        const QString typed = QStringLiteral("Lease <p.2> & \"Ex\"");
        QString expected;
        for (const QChar c : typed) {
            QTest::keyClicks(&widget, QString(c));
            expected += c;
            QTRY_COMPARE(m_b->board.getShapePropertiesByID(id)->value("text").toString(), expected);
        }
        // A keystroke that changes nothing writes nothing; Delete edits the text.
        QTest::keyClick(&widget, Qt::Key_Delete);
        QTest::keyClick(&widget, Qt::Key_Shift);
        QTest::keyClick(&widget, Qt::Key_Left);
        QTest::keyClick(&widget, Qt::Key_Delete);
        expected.chop(1);
        QTRY_COMPARE(m_b->board.getShapePropertiesByID(id)->value("text").toString(), expected);
        QTest::qWait(100);
        QCOMPARE(writesOf(id), 1 + int(typed.size()) + 1);
        QVERIFY(m_b->board.doesShapeExist(id) && m_a->board.doesShapeExist(id));
        QVERIFY(arrived(id));
        // B paints the text inside the box.
        QVERIFY2(differingPixels(before, shownOnB(), QRect(64, 304, 232, 20)) > 40, "no text shown on B");
    }

    // A line and a pencil stroke drawn on A are painted on B where A drew them.
    void lineAndPencilStroke()
    {
        PointerDriver pointer(m_a->stage);
        m_a->board.toolSettingsRecord(Whiteboard::LINE)->insert("lineThickness", 4);
        m_a->board.toolSettingsRecord(Whiteboard::PENCIL)->insert("lineThickness", 4);
        const QImage before = shownOnB();

        m_a->board.setTool(Whiteboard::LINE);
        pointer.drag({100, 500}, {300, 500}, 5);
        const QString line = m_a->board.selectedShapeID();
        QCOMPARE(m_aEvents, QStringList({"shape_selected", "ShapePropsChanged:" + line}));
        QVERIFY(arrived(line));
        QCOMPARE(m_b->board.shape(line)->getShapeProperty("width").toDouble(), 200.0);

        m_a->board.setTool(Whiteboard::PENCIL);
        pointer.press({600, 100});
        for (int i = 1; i <= 30; ++i) {
            pointer.moveTo({600 + 5.0 * i, 100 + 3.0 * i});
            pointer.frames(1);
        }
        pointer.release();
        const QString stroke = m_a->board.selectedShapeID();
        QVERIFY(stroke != line);
        QVERIFY(arrived(stroke));
        QCOMPARE(int(static_cast<PencilTool *>(m_b->board.shape(stroke))->points().size()), 30); // one a frame

        const QImage after = shownOnB();
        QCOMPARE(QColor(after.pixel(200, 500)), QColor(Qt::black)); // the middle of the line
        QCOMPARE(QColor(after.pixel(200, 510)), QColor(before.pixel(200, 510)));
        QVERIFY(QColor(after.pixel(675, 145)).lightness() < 80); // the middle of the stroke
        QCOMPARE(QColor(after.pixel(675, 175)), QColor(before.pixel(675, 175)));
        QCOMPARE(writesOf(line), 1);
        QCOMPARE(writesOf(stroke), 1);
    }

    // Every kind drawn by the pointer on A reaches B with A's record and is
    // painted on B inside the dragged box.
    void everyKindRoundTrips_data()
    {
        QTest::addColumn<QString>("tool");
        for (const QString &tool : ShapeProps::shapeKinds())
            QTest::newRow(qPrintable(tool)) << tool;
    }
    void everyKindRoundTrips()
    {
        QFETCH(QString, tool);
        PointerDriver pointer(m_a->stage);
        if (tool == Whiteboard::EXHIBIT_STAMP)
            m_a->board.toolSettingsRecord(tool)->insert("exhibitName", "Ex 12");
        m_a->board.setTool(tool);
        const QImage before = shownOnB();
        const QRect box(100, 100, 240, 160);
        pointer.drag(box.topLeft(), box.bottomRight(), 8);
        const QString id = m_a->board.selectedShapeID();
        QCOMPARE(m_aEvents, QStringList({"shape_selected", "ShapePropsChanged:" + id}));
        QCOMPARE(m_a->board.shape(id)->className(), tool);
        QVERIFY(arrived(id));
        QCOMPARE(m_b->board.shape(id)->className(), tool);
        QCOMPARE(writesOf(id), 1);
        const QImage after = shownOnB();
        // An exhibit stamp's height follows its width, so it may run below the box.
        QVERIFY2(differingPixels(before, after, box.adjusted(0, 0, 0, 200)) > 40, "nothing painted on B");
        QCOMPARE(differingPixels(before, after, QRect(0, 0, 880, 90)), 0); // and nothing above it
    }
};

QTEST_MAIN(TestMarkupEndToEnd)
#include "tst_MarkupEndToEnd.moc"
