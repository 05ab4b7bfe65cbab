// One viewer against the test media server: first syncs of objects in each
// state, page numbers out of range, the writes and log entries of canvas
// changes, deletes, rotation, image failures and their retry, and page
// image addresses that may not be fetched.
#include "MarkupLog.h"
#include "PageImageLoader.h"
#include "SyncRig.h"

using namespace markup;
using rig::Rig;
using rig::Viewer;

namespace {
// Slot names in the order the server accepted them, repeats included. Whole lists are compared, so
// a write too many or in the wrong order fails.
QStringList written(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &w : spy)
        out << w.at(0).toString();
    return out;
}
} // namespace

// Most tests start a spy on the server's object once the viewer has settled, so only later writes
// count. Expected changes are polled for; where nothing may happen, a fixed wait comes before the
// check.
class TestMarkupSyncEdges : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> m_rig;

private slots:
    // No pages are seeded here: some tests need an object that is empty or filled in a special way
    // before the viewer joins.
    void init()
    {
        m_rig = std::make_unique<Rig>();
        QVERIFY(m_rig->start());
    }
    void cleanup() { m_rig.reset(); }

    void firstSyncOfAnEmptyObject()
    {
        Rig &r = *m_rig;
        Viewer v;
        // The spy must be in place before the join, because the first sync itself does the
        // writing.
        QSignalSpy writes(r.markup(), &mediaserver::ServerSharedObject::changed);
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.events.count(SharedDataMgrBase::PAGE_NUMBER_CHANGED), 1);
        // The page record goes before currentPage, so a viewer told of page 1 already finds its
        // record.
        QCOMPARE(written(writes), QStringList({"page_1", "currentPage"}));
        QCOMPARE(r.serverPage(1)->backgroundURL, QString());
        QVERIFY(!v.board.hasBackgroundImage());
    }

    void firstSyncOfAnObjectInUseWritesNothing()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(3));
        // The ids are out of alphabetical order, so a canvas that sorted them would fail.
        const QStringList order{"s-5", "s-1", "s-3", "s-2", "s-4"};
        for (int i = 0; i < order.size(); ++i)
            r.markup()->setSlot(order[i], Rig::rectRecord(order[i], 10 * i));
        // A slot holds the page record as one value, so changing its shape list means reading the
        // record, altering the copy and writing it back whole.
        SharedPageData p3 = *r.serverPage(3);
        p3.shapeIDs = order;
        r.markup()->setSlot("page_3", p3.toValue());
        r.markup()->setSlot("currentPage", 3.0);
        QSignalSpy writes(r.markup(), &mediaserver::ServerSharedObject::changed);
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        // Checked without polling: join has to return with the first sync already applied.
        QCOMPARE(v.mgr->currentPageNumber(), 3.0);
        QCOMPARE(v.board.getAllShapeIndices(), order);
        QTRY_COMPARE(v.pageColour(), QColor(Qt::blue));
        QCOMPARE(v.board.getAllShapeIndices(), order); // the picture went underneath
        QTest::qWait(100);
        QCOMPARE(written(writes), QStringList());
    }

    void pageNumbersOutOfRange()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(5));
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.events.count(SharedDataMgrBase::PAGE_NUMBER_CHANGED), 1);
        QSignalSpy writes(r.markup(), &mediaserver::ServerSharedObject::changed);
        // None of these can name a page. They must be dropped before a record such as page_0 is
        // written.
        v.mgr->jumpToPage(0);
        v.mgr->jumpToPage(-3);
        v.mgr->jumpToPage(qQNaN());
        QTest::qWait(100);
        QCOMPARE(written(writes).join(","), QString());
        // Page 7 lies beyond the five seeded ones, but it is a valid number: it gets a record with
        // an empty image address, and then becomes current.
        v.mgr->jumpToPage(7);
        QTRY_COMPARE(v.mgr->currentPageNumber(), 7.0);
        QCOMPARE(written(writes), QStringList({"page_7", "currentPage"}));
        // The total counts records and not the highest number: five seeded and page 7 make 6.
        QCOMPARE(v.mgr->totalPages(), 6);
        QCOMPARE(r.serverPage(7)->backgroundURL, QString());
        QVERIFY(!v.board.hasBackgroundImage());
        // Shown locally only: nothing written, the page shown changes here alone.
        v.mgr->loadPageLocally(2);
        QCOMPARE(v.mgr->currentPageNumber(), 2.0);
        // Unlike jumpToPage, a local load makes no record for a missing page, so page 2 stays
        // shown.
        v.mgr->loadPageLocally(9);
        QCOMPARE(v.mgr->currentPageNumber(), 2.0);
        QTest::qWait(50);
        // Still the two writes of the jump to page 7; the local loads added none.
        QCOMPARE(writes.size(), 2);
    }

    // One event for a new shape and an unchanged one: one slot, the page
    // order, one "Added" entry; three deletes: three slots, one page commit,
    // one "Removed" entry.
    void canvasChangesWrittenAndLogged()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(1));
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.pageColour(), QColor(Qt::red));
        v.draw("c-1", 10);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList{"c-1"});
        QTRY_COMPARE(r.log()->slot("log").toString().count("<p>"), 1);

        QSignalSpy writes(r.markup(), &mediaserver::ServerSharedObject::changed);
        // The new shape stays local until the event below, which names it together with c-1. As
        // c-1 has not changed, it gets no slot of its own in that write.
        v.board.createShape(QVariantMap{{"id", "c-2"}, {"className", "circle"}, {"x", 100}, {"y", 100}});
        ShapeEvent e(ShapeEvent::SHAPE_PROPS_CHANGED, true, false, "c-1,c-2");
        v.board.dispatchEvent(e);
        QTRY_COMPARE(written(writes), QStringList({"c-2", "page_1"}));
        QTRY_COMPARE(r.log()->slot("log").toString().count("Markup Added"), 2);
        // An event with no difference writes nothing and logs nothing.
        ShapeEvent same(ShapeEvent::SHAPE_PROPS_CHANGED, true, false, "c-1");
        v.board.dispatchEvent(same);

        v.draw("c-3", 200);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs.size(), 3);
        QTest::qWait(50);
        // One entry each for c-1, c-2 and c-3. Had the event without a difference been logged,
        // there would be four.
        QCOMPARE(r.log()->slot("log").toString().count("<p>"), 3);
        // Everything from the three additions has arrived by now, so the list below holds the
        // deletes alone.
        writes.clear();
        v.board.selectShapeByID("c-1,c-2,c-3");
        v.board.deleteSelectedShape(true);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList());
        QTest::qWait(100);
        // The three shape slots go first and the page order follows once, already without any of
        // them. A page write per shape would show here as repeats of page_1.
        QCOMPARE(written(writes), QStringList({"c-1", "c-2", "c-3", "page_1"}));
        const QString log = r.log()->slot("log").toString();
        QCOMPARE(log.count("Markup Item Removed"), 1);
        QCOMPARE(log.count("Markup Modified"), 0);
        // The viewer's own copy of the log must match the server's, character for character.
        QCOMPARE(v.mgr->changeLog(), log);
    }

    void deleteOfAShapeNotShownChangesNothing()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(2));
        SharedPageData p2 = *r.serverPage(2);
        // Page 2 lists z-1 before the shape has a record, while the viewer is on page 1.
        p2.shapeIDs = {"z-1"};
        r.markup()->setSlot("page_2", p2.toValue());
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        v.draw("c-1", 10);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList{"c-1"});
        // A shape slot of page 2 is not drawn on page 1.
        r.markup()->setSlot("z-1", Rig::rectRecord("z-1", 5));
        QTest::qWait(100);
        QVERIFY(!v.board.doesShapeExist("z-1"));
        // The delete reaches a viewer that never drew the shape. It has to pass quietly and leave
        // c-1 in place.
        r.markup()->removeSlot("z-1");
        QTest::qWait(100);
        QCOMPARE(v.board.getAllShapeIndices(), QStringList{"c-1"});
    }

    void rotationSpreadsToEveryPage()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(3));
        SharedPageData p1 = *r.serverPage(1);
        // Only page 1 is turned, before anyone joins. The viewer has to notice the difference and
        // write the angle to the other records itself.
        p1.backgroundRotation = 90;
        r.markup()->setSlot("page_1", p1.toValue());
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.board.backgroundRotation(), 90.0);
        QTRY_COMPARE(r.serverPage(2)->backgroundRotation, 90.0);
        QTRY_COMPARE(r.serverPage(3)->backgroundRotation, 90.0);
    }

    void failedImageTriedAgainOnTheNextCommit()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(1));
        // Only the first image request fails, so a second one can succeed.
        r.failImages = 1;
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.events.count(SharedDataMgrBase::BACKGROUND_LOAD_ERROR), 1);
        QVERIFY(!v.board.hasBackgroundImage());
        QCOMPARE(r.serverPage(1)->backgroundURL, r.imageUrl(1)); // the record keeps its address
        // Drawing commits the page record again, and that commit sets off the second attempt.
        v.draw("c-1", 10);
        QTRY_COMPARE(v.pageColour(), QColor(Qt::red));
        // Exactly two requests: the failed one and the one after the commit. A loader retrying by
        // itself would make more.
        QCOMPARE(r.imageRequests(), 2);
    }

    void sameCurrentPageConfirmedAgainRebuildsTheCanvas()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(1));
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        v.draw("c-1", 10);
        QTRY_COMPARE(r.serverPage(1)->shapeIDs, QStringList{"c-1"});
        // With no event sent, this shape is on the canvas but not in the shared object.
        v.board.createShape(QVariantMap{{"id", "local-1"}, {"className", "rect"}}); // never announced
        const int changes = v.events.count(SharedDataMgrBase::PAGE_NUMBER_CHANGED);
        // Page 1 is current already, yet the server's confirmation must raise the event again and
        // rebuild the canvas from the object, which drops local-1.
        v.mgr->jumpToPage(1);
        QTRY_COMPARE(v.events.count(SharedDataMgrBase::PAGE_NUMBER_CHANGED), changes + 1);
        QCOMPARE(v.board.getAllShapeIndices(), QStringList{"c-1"});
    }

    // Where %1 stands, the test puts in the port of the running file server, so such a row differs
    // from a good address only in the part its name tells.
    void imageAddressesThatAreNotFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addRow("a file") << "file:///etc/passwd";
        QTest::addRow("inline data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::addRow("another host") << "http://127.0.0.2:%1/nstorage/exhibitImage.php?xf=ab%2Bc%2Fd%3D";
        QTest::addRow("an internal host") << "http://169.254.169.254/nstorage/exhibitImage.php?xf=a";
        QTest::addRow("another port") << "http://127.0.0.1:1/nstorage/exhibitImage.php?xf=a";
        QTest::addRow("another scheme") << "https://127.0.0.1:%1/nstorage/exhibitImage.php?xf=a";
        QTest::addRow("another path") << "http://127.0.0.1:%1/nstorage/index.php?xf=a";
        // Resolved, this path would be the permitted one. It is refused as written, with the ".."
        // still in it.
        QTest::addRow("a climbing path") << "http://127.0.0.1:%1/nstorage/x/../exhibitImage.php?xf=a";
        QTest::addRow("user info") << "http://u:p@127.0.0.1:%1/nstorage/exhibitImage.php?xf=a";
        QTest::addRow("not an address") << "http://[::1/nstorage/exhibitImage.php";
    }
    void imageAddressesThatAreNotFetched()
    {
        QFETCH(QString, address);
        Rig &r = *m_rig;
        // QString::arg replaces only the lowest-numbered marker, %1, so %2B and %2F in the query
        // stay as they are. Rows without a marker come back unchanged.
        address = address.arg(r.files.port());
        PageImageLoader loader(r.dataServer());
        // A good address has to pass first; otherwise a loader that refuses everything would
        // satisfy the next check.
        QVERIFY(loader.allowedAddress(r.imageUrl(1)).isValid());
        QVERIFY(!loader.allowedAddress(address).isValid());
        // A page record naming it: no request, no picture, an error event.
        QVERIFY(r.seed(1));
        SharedPageData p1 = *r.serverPage(1);
        p1.backgroundURL = address;
        r.markup()->setSlot("page_1", p1.toValue());
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QTRY_COMPARE(v.events.count(SharedDataMgrBase::BACKGROUND_LOAD_ERROR), 1);
        QVERIFY(!v.board.hasBackgroundImage());
        // The error event came from the address check and not from a failed fetch: the file server
        // was never asked.
        QCOMPARE(r.imageRequests(), 0);
    }

    // A hostile or broken object: more slots than the client keeps, a shape record too large to draw, one too large to carry.
    void floodsAndOversizedSlotsBounded()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(1));
        SharedPageData p1 = *r.serverPage(1);
        r.markup()->setSlot("currentPage", 1.0);
        // Every thousandth shape goes into the page's list, 100 of the 100000: f-0, f-1000, f-2000
        // and so on. The page record is written once, after the loop.
        for (int i = 0; i < 100000; ++i) {
            const QString id = "f-" + QString::number(i);
            if (i % 1000 == 0)
                p1.shapeIDs << id;
            // A record travels as a list: first the property names joined by commas, then their
            // values in the same order.
            r.markup()->setSlot(id, amf::Value::list({"id,className", id, "rect"}));
        }
        r.markup()->setSlot("page_1", p1.toValue());
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        QVERIFY(v.mgr->dataObject()->data().members().size() <= SharedDataMgrBase::MAX_OBJECT_SLOTS);
        // Listed shapes the client kept are drawn; the others have no record here.
        QCOMPARE(v.board.shapeCount(), SharedDataMgrBase::MAX_OBJECT_SLOTS / 1000);

        Viewer w;
        // The second viewer needs an object without the flood, so it is emptied and seeded again
        // before the join.
        r.markup()->clear();
        QVERIFY(r.seed(1));
        QVERIFY(w.join(r.url(), "B", r.dataServer()));
        QTRY_COMPARE(w.mgr->currentPageNumber(), 1.0);
        // 2 MB: carried, not drawn.
        r.markup()->setSlot("big-1", amf::Value::list({"id,className,x", "big-1", QString(1 << 20, 'x')}));
        SharedPageData q1 = *r.serverPage(1);
        q1.shapeIDs = {"big-1"};
        r.markup()->setSlot("page_1", q1.toValue());
        // The record must be in the viewer's data first; only then does its absence from the
        // canvas show that it was refused for drawing and not still on its way.
        QTRY_VERIFY(w.mgr->dataObject()->data().contains(u"big-1"));
        QVERIFY(!w.board.doesShapeExist("big-1"));
        // 10 MB: past what the connection carries; it ends, the manager stands.
        r.markup()->setSlot("big-2", amf::Value::list({"id,className,x", "big-2", QString(10 << 20, 'x')}));
        QTRY_VERIFY(!w.connection.isConnected());
        QVERIFY(!w.board.doesShapeExist("big-2"));
        // Nothing is checked after these two calls. They show that a manager whose connection has
        // ended still takes page changes and drawing without crashing.
        w.mgr->jumpToPage(2);
        w.draw("c-1", 10);
    }

    // Another exhibit of the same file name left its page records: they are
    // rewritten for this exhibit's hash, and kept when the hash is the same.
    void recordsOfAnotherExhibitRewritten()
    {
        Rig &r = *m_rig;
        r.markup()->setSlot("page_1", SharedPageData(1, r.dataServer() + "/nstorage/exhibitImage.php?xf=old", 10, 10).toValue());
        Viewer v;
        QVERIFY(v.join(r.url(), "A", r.dataServer()));
        // The list carries no page numbers; a page's number is its place in the list, counted from
        // 1.
        const QVariantList pages{QVariantMap{{"background", r.imageUrl(1)}, {"backgroundWidth", 80}, {"backgroundHeight", 60}},
                                 QVariantMap{{"background", r.imageUrl(2)}, {"backgroundWidth", 80}, {"backgroundHeight", 60}}};
        // True means that records were rewritten. Page 1 gets the new address and page 2, which
        // had no record, is created.
        QVERIFY(v.mgr->adoptPageRecords(rig::kHash, pages));
        QTRY_COMPARE(r.serverPage(1)->backgroundURL, r.imageUrl(1));
        QTRY_VERIFY(r.serverPage(2));
        QTRY_COMPARE(v.pageColour(), QColor(Qt::red));
        // The records now belong to this hash, so the second call has nothing to do and says so.
        QVERIFY(!v.mgr->adoptPageRecords(rig::kHash, pages));
    }

    // Made before the connection is up: nothing opened, every operation
    // harmless; given a connected one: opened and in step; disconnected: the
    // server's later changes no longer reach the canvas.
    void openingLateAndClosing()
    {
        Rig &r = *m_rig;
        QVERIFY(r.seed(2));
        Viewer v;
        // Made by hand and not through join, because the manager has to exist while its connection
        // is still down.
        v.mgr = std::make_unique<AppSharedDataMgr>(&v.board, &v.connection, r.objectName, r.dataServer(), true);
        QVERIFY(!v.mgr->dataObject());
        QCOMPARE(v.mgr->totalPages(), 0);
        v.mgr->jumpToPage(2);
        v.mgr->logItem(MarkupLog::ADDED);
        QCOMPARE(v.mgr->changeLog(), QString());
        // This shape never reaches the server. It must be gone once the object is opened, as the
        // count of 0 below checks.
        v.draw("c-1", 10);

        rtmp::Connection up;
        up.connect(r.url(), {amf::Value("A")});
        QTRY_VERIFY(up.isConnected());
        // Handing over a connected connection is what opens the shared object; no separate call is
        // needed.
        v.mgr->setNetConnection(&up);
        QTRY_VERIFY(v.mgr->isSynchronised());
        QTRY_COMPARE(v.pageColour(), QColor(Qt::red));
        QCOMPARE(v.board.shapeCount(), 0); // the canvas follows the object
        QCOMPARE(v.mgr->totalPages(), 2);

        v.mgr->disconnectSharedObj();
        // Wait until the server has dropped the subscription, so that the page change below has
        // nobody left to go to.
        QTRY_COMPARE(r.markup()->subscriberCount(), 0);
        r.markup()->setSlot("currentPage", 2.0);
        v.draw("c-2", 10);
        QTest::qWait(100);
        QCOMPARE(v.mgr->currentPageNumber(), 1.0);
        QVERIFY(r.markup()->slot("c-2").isUndefined());
        // The manager goes before the connection it was given: "up" was declared after the viewer
        // and is destroyed first, which would leave the manager with a dangling pointer.
        v.mgr.reset();
    }

    void oversizedPicturesNotDecoded()
    {
        // A header declaring 8000 x 6000 pixels (past the cap, within the decoder's own) over a few bytes.
        QVERIFY(!PageImageLoader::decode(QByteArray("P6\n2 1\n255\n") + QByteArray(6, 'x')).isNull());
        // The header promises 8000 x 6000 x 3 = 144 million bytes and only 64 follow. The size has
        // to be judged from the header, before memory is set aside for the pixels.
        const QByteArray huge = QByteArray("P6\n8000 6000\n255\n") + QByteArray(64, 'x');
        QString error;
        QVERIFY(PageImageLoader::decode(huge, &error).isNull());
        // The message must name the dimensions. That tells a refusal for size from a failure over
        // the missing pixel data.
        QVERIFY2(error.contains("8000x6000"), qPrintable(error));
        QVERIFY(PageImageLoader::decode("not a picture").isNull());
    }
};

QTEST_MAIN(TestMarkupSyncEdges)
#include "tst_MarkupSyncEdges.moc"
