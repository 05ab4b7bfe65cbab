// Viewers of one exhibit's markup kept in step through the test media server
// on loopback, with page images from the file-storage peer.
#include "SyncRig.h"

using namespace markup;
using rig::Rig;
using rig::Viewer;

class TestMarkupSync : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> m_rig;

private slots:
    void init()
    {
        m_rig = std::make_unique<Rig>();
        QVERIFY(m_rig->start());
    }
    void cleanup() { m_rig.reset(); }

    // The main road: the first page, a page change on the confirmation, a
    // shape drawn on A shown on B, the log, a late joiner, and a writer
    // without permission.
    void twoViewersFollowOneObject()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(3));
        Viewer a, b;
        QVERIFY(a.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(r.markup()->slot(SharedDataMgrBase::CURRENT_PAGE).toDouble(), 1.0); // written by A
        QVERIFY(b.join(r.url(), "B", r.dataServer()));
        for (Viewer *v : {&a, &b}) {
            QTRY_COMPARE(v->pageColour(), QColor(Qt::red));
            QCOMPARE(v->mgr->currentPageNumber(), 1.0);
            QCOMPARE(v->board.shapeCount(), 0);
            QCOMPARE(v->events.count(SharedDataMgrBase::PAGE_NUMBER_CHANGED), 1);
            QCOMPARE(v->mgr->totalPages(), 3);
        }
        QVERIFY(r.files.requests().contains("/nstorage/exhibitImage.php?xf=ab%2Bc%2Fd%3D&page=1"));

        // A page change shows only when the server confirms it, on A too.
        a.mgr->jumpToPage(2);
        QCOMPARE(a.mgr->currentPageNumber(), 1.0);
        for (Viewer *v : {&a, &b})
            QTRY_COMPARE(v->pageColour(), QColor(Qt::green));

        QSignalSpy serverWrites(r.markup(), &mediaserver::ServerSharedObject::changed);
        const QString id = a.draw("circle-1", 30);
        QTRY_VERIFY(b.board.doesShapeExist(id));
        QCOMPARE(b.board.getShapePropertiesByID(id)->value("x").toInt(), 30);
        QTRY_COMPARE(r.serverPage(2)->shapeIDs, QStringList{id});
        QTest::qWait(150);
        QStringList written;
        for (const auto &w : serverWrites)
            written << w.at(0).toString();
        QCOMPARE(written, QStringList({id, "page_2"})); // B wrote nothing back
        const QString log = r.log()->slot("log").toString();
        QCOMPARE(log.count("<p>"), 1);
        QVERIFY2(log.contains(") Markup Added by <span fontWeight=\"bold\">A</span></p>"), qPrintable(log));

        // A late joiner opens on the page shown, with its shape.
        Viewer c;
        QVERIFY(c.join(r.url(), "C", r.dataServer()));
        QCOMPARE(c.mgr->currentPageNumber(), 2.0);
        QVERIFY(c.board.doesShapeExist(id));
        QTRY_COMPARE(c.pageColour(), QColor(Qt::green));

        // Someone outside the exhibit's writers is refused; nobody sees the shape.
        Viewer d;
        QVERIFY(d.join(r.url(), "intruder", r.dataServer()));
        const int refusedBefore = r.markup()->rejectedWrites();
        d.draw("circle-9", 200);
        QTRY_VERIFY(r.markup()->rejectedWrites() >= refusedBefore + 2);
        QTest::qWait(150);
        QVERIFY(!b.board.doesShapeExist("circle-9"));
        QVERIFY(r.markup()->slot("circle-9").isUndefined());
        QCOMPARE(r.serverPage(2)->shapeIDs, QStringList{id});
        // Its copy and its canvas took the server's word.
        QVERIFY(!d.mgr->dataObject()->data().contains(u"circle-9"));
        QTRY_VERIFY(!d.board.doesShapeExist("circle-9"));
    }

    // Two viewers add a shape to one page in the same turn: both stay.
    void concurrentAddsKeepBothShapes()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(3));
        Viewer a, b;
        QVERIFY(a.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(r.markup()->slot(SharedDataMgrBase::CURRENT_PAGE).toDouble(), 1.0);
        QVERIFY(b.join(r.url(), "B", r.dataServer()));
        a.mgr->jumpToPage(2);
        QTRY_COMPARE(b.mgr->currentPageNumber(), 2.0);
        QTRY_COMPARE(a.mgr->currentPageNumber(), 2.0);

        const int refused = r.markup()->rejectedWrites();
        a.draw("circle-a", 10);
        b.draw("circle-b", 300);
        const QStringList both{"circle-a", "circle-b"};
        QTRY_VERIFY(r.serverPage(2) && r.serverPage(2)->shapeIDs.size() == 2);
        QStringList stored = r.serverPage(2)->shapeIDs;
        stored.sort();
        QCOMPARE(stored, both);
        QVERIFY(r.markup()->rejectedWrites() > refused); // the race did happen
        // Both log entries, whichever log write lost.
        QTRY_COMPARE(r.log()->slot("log").toString().count("Markup Added by"), 2);
        QVERIFY(r.log()->rejectedWrites() > 0);
        for (Viewer *v : {&a, &b})
            for (const QString &id : both)
                QTRY_VERIFY(v->board.doesShapeExist(id));
        a.mgr->jumpToPage(3);
        QTRY_COMPARE(b.pageColour(), QColor(Qt::blue));
        QCOMPARE(b.board.shapeCount(), 0);
        b.mgr->jumpToPage(2);
        for (Viewer *v : {&a, &b}) {
            QTRY_COMPARE(v->mgr->currentPageNumber(), 2.0);
            for (const QString &id : both)
                QVERIFY(v->board.doesShapeExist(id));
        }
    }
};

QTEST_MAIN(TestMarkupSync)
#include "tst_MarkupSync.moc"
