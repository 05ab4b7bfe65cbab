// Two boards on the test media server's board application, over loopback:
// what each user action sends, and how both boards follow the server's slots.
#include "BoardService.h"
#include "MediaServer.h"
#include "clock/Clock.h"
#include "clock/FrameTicker.h"
#include "meetingboard/ConnectionManager.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/PropertyBag.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/IPagePrinter.h"
#include "meetingboard/PageController.h"
#include "meetingboard/editors/IWhiteboardEditor.h"
#include "meetingboard/SelectionManager.h"
#include "meetingboard/ShapeController.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/WhiteboardManager.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace meetingboard;
using amf::Value;

namespace {

using ServerSharedObjectPtr = mediaserver::ServerSharedObject *;

// One recorded client call. The name is stored without its "wb.42." prefix, so the tests compare
// short names such as "p" or "bd".
struct Call {
    QString name;
    QList<Value> args;
};

// Joins the "i" field of each record in list order, so a comparison with "0,1,3" checks the order
// of the properties as well as which ones were sent.
QString propertyIds(const Value &records)
{
    QStringList ids;
    for (const Value &r : records.items())
        ids << r.get(u"i").toString();
    return ids.join(QLatin1Char(','));
}

} // namespace

// Two kinds of time meet in this fixture. Network traffic runs on the real event loop, so its
// results are awaited with the QTRY macros; frames and echo lapses run on the virtual clock and
// move only when a test advances it. Waiting for the network therefore never makes a frame or a
// lapse happen. The slots init and cleanup rebuild everything around each test, so no board state
// carries over.
class BoardSync : public QObject {
    Q_OBJECT
    std::unique_ptr<clk::VirtualClock> m_clock;
    std::unique_ptr<mediaserver::MediaServer> m_server;
    // The service and application pointers are borrowed: init sets them again for each test and
    // nothing here deletes them. Don't use them once cleanup has reset the server.
    mediaserver::BoardService *m_service = nullptr;
    mediaserver::ServerApplication *m_app = nullptr;
    std::unique_ptr<rtmp::Connection> m_ca, m_cb;
    std::unique_ptr<WhiteboardManager> m_a, m_b;
    // Holds the calls of both boards in order of arrival, without telling which board sent them.
    // Tests clear it just before the action they want to look at.
    QList<Call> m_calls;

    QStringList names() const
    {
        QStringList out;
        for (const Call &c : m_calls)
            out << c.name;
        return out;
    }
    // Advances the clock in single frame steps instead of one jump, so work that counts frames
    // sees each of them. It does not run the event loop, so calls sent during these frames still
    // have to be awaited.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            m_clock->advance(clk::FrameTicker::kFrameMs);
    }
    // Counts shapes that are on screen, not merely known. A shape whose properties are incomplete
    // is in getShapes() but is not counted here, which the test with 100,000 shapes relies on.
    static int drawn(WhiteboardManager &board)
    {
        int n = 0;
        for (const ShapePtr &s : board.shapeManager()->getShapes())
            n += s->isDrawn && s->sprite && s->sprite->isVisible();
        return n;
    }
    // The index must exist: QList::value yields a null pointer past the end, and the result is
    // dereferenced. Callers first wait until the board has its shapes.
    static double xOf(WhiteboardManager &board, int i)
    {
        return value::number(board.shapeManager()->getShapes().value(i)->propertyBag().getProperty("x"));
    }
    // Drags out a shape of `tool` from `from` to `to` on board A.
    void drawOnA(const QString &tool, QPointF from, QPointF to)
    {
        // The tool is set but not put back afterwards, so a test that goes on to drag or to use a
        // marquee selects its own tool first.
        m_a->toolManager()->setTool(tool);
        m_a->pointerPress(from);
        frames(1);
        m_a->pointerMove(to);
        frames(1);
        m_a->pointerRelease(to);
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<clk::VirtualClock>();
        // The virtual clock goes in before the server, connections and boards are created, so
        // nothing in the fixture starts on another clock.
        clk::Clock::install(m_clock.get());
        m_server = std::make_unique<mediaserver::MediaServer>();
        QVERIFY(m_server->listen());
        auto &app = m_server->addApplication(QStringLiteral("meeting"));
        m_service = new mediaserver::BoardService(app, &app);
        m_app = &app;
        m_calls.clear();
        // Records calls from any client of the application but keeps only those for board 42, the
        // id both boards connect with below. The prefix "wb.42." has six characters, hence mid(6).
        connect(&app, &mediaserver::ServerApplication::callReceived, this,
                [this](mediaserver::ServerClient *, const QString &name, const QList<Value> &args) {
                    if (name.startsWith(QLatin1String("wb.42.")))
                        m_calls.append({name.mid(6), args});
                });
        m_ca = std::make_unique<rtmp::Connection>();
        m_cb = std::make_unique<rtmp::Connection>();
        m_ca->connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("meeting")));
        m_cb->connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("meeting")));
        // Both connections must be up before the boards are handed them in connectAs.
        QTRY_VERIFY(m_ca->isConnected() && m_cb->isConnected());
        m_a = std::make_unique<WhiteboardManager>();
        m_b = std::make_unique<WhiteboardManager>();
        m_a->connectAs(m_ca.get(), QStringLiteral("42"));
        m_b->connectAs(m_cb.get(), QStringLiteral("42"));
        // The page object may still be null on the first polls, so it is tested before
        // isConnected(). Once both boards have passed this point, a test can write slots on the
        // server and expect both to follow.
        QTRY_VERIFY(m_a->connectionManager().pageObject() && m_a->connectionManager().pageObject()->isConnected());
        QTRY_VERIFY(m_b->connectionManager().pageObject() && m_b->connectionManager().pageObject()->isConnected());
        // Every test starts from this state: page 0 selected, out of one page.
        QCOMPARE(m_a->connectionManager().getSelectedPage(), 0);
        QCOMPARE(m_a->connectionManager().getPagesLength(), 1);
    }
    void cleanup()
    {
        // The boards go first because they were given raw pointers to the connections. The
        // connections then close before their server does.
        m_a.reset();
        m_b.reset();
        m_ca.reset();
        m_cb.reset();
        m_server.reset();
        // The clock is uninstalled before it is destroyed, so the global pointer does not outlive
        // the object.
        clk::Clock::install(nullptr);
        m_clock.reset();
    }

    // The main road: create, move, group nudge, delete, clear.
    void drawMoveNudgeDeleteClear()
    {
        drawOnA(QStringLiteral("Rectangle"), {10, 20}, {110, 80});
        // The two "connect" calls come from init, one for each board. A call sent twice would make
        // the list longer and fail the comparison.
        QTRY_COMPARE(names(), QStringList({"connect", "connect", "p"}));
        // The rectangle tool sends its type as the string "2"; the server calls further down use
        // the number 2 for the same type.
        QCOMPARE(m_calls.last().args.value(0).toString(), QStringLiteral("2"));
        // Property id 2 is not among those a new shape sends. Ids 0 and 3 are x and width, as the
        // checks on ".0" and ".3" slots in this class show.
        QCOMPARE(propertyIds(m_calls.last().args.value(1)), QStringLiteral("0,1,3,4,5,6,7"));
        QTRY_COMPARE(drawn(*m_b), 1);
        QTRY_COMPARE(drawn(*m_a), 1);
        const ShapePtr onA = m_a->shapeManager()->getShapes().first();
        // The creating board selects its new shape by itself; the other board draws it and leaves
        // its selection alone.
        QTRY_COMPARE(m_a->selectionManager().selectedShapes(), QList<ShapePtr>{onA});
        QVERIFY(m_b->selectionManager().selectedShapes().isEmpty());
        QCOMPARE(value::number(onA->propertyBag().getProperty("width")), 100.0);

        // A drags it by (20, 10): one deferred "u" after three frames.
        m_calls.clear();
        m_a->toolManager()->setTool(QStringLiteral("Select"));
        // The press lands inside the rectangle, which spans (10, 20) to (110, 80), so this drags
        // the shape and does not open a marquee. Its x goes from 10 to 30.
        m_a->pointerPress({50, 50});
        m_a->pointerMove({70, 60});
        frames(1);
        m_a->pointerRelease({70, 60});
        frames(2);
        // Lets a call that was sent too early reach the recorder, so the check that the list is
        // empty means something. Two frames after the release nothing may have gone out; the third
        // one sends the update.
        QCoreApplication::processEvents();
        QVERIFY(m_calls.isEmpty());
        frames(1);
        QTRY_COMPARE(names(), QStringList{"u"});
        QTRY_COMPARE(xOf(*m_b, 0), 30.0);
        // A's own echo was matched and dropped (no time has passed for a lapse).
        QTRY_COMPARE(m_a->connectionManager().echoEntryCount(), 0);
        // The value is still 30 once the echo is gone, so the returning update did not move the
        // shape a second time.
        QCOMPARE(xOf(*m_a, 0), 30.0);
        // Ten idle frames show that the deferred update is sent once and not repeated.
        frames(10);
        QCOMPARE(names(), QStringList{"u"});

        // A second shape, both selected by a marquee, nudged with Shift+Right: one "bm".
        drawOnA(QStringLiteral("Circle"), {200, 200}, {260, 240});
        QTRY_COMPARE(drawn(*m_b), 2);
        m_a->toolManager()->setTool(QStringLiteral("Select"));
        // The press is on empty board, clear of both shapes, so it opens a marquee. The rectangle
        // now lies at (30, 30) to (130, 90) and the circle at (200, 200) to (260, 240), both
        // inside it.
        m_a->pointerPress({5, 5});
        m_a->pointerMove({300, 300});
        frames(1);
        m_a->pointerRelease({300, 300});
        QCOMPARE(m_a->selectionManager().selectedShapes().size(), 2);
        m_calls.clear();
        m_a->keyPress(Qt::Key_Right, true);
        QTRY_COMPARE(names(), QStringList{"bm"});
        // The nudge travels as an offset, not as new positions: 10 is added to each x, taking 30
        // to 40 and 200 to 210.
        QCOMPARE(m_calls.last().args.value(1).toDouble(), 10.0);
        QTRY_COMPARE(xOf(*m_b, 0), 40.0);
        QTRY_COMPARE(xOf(*m_b, 1), 210.0);
        QTRY_COMPARE(m_a->connectionManager().echoEntryCount(), 0);

        // Delete sends one "bd" for the two; both boards remove them.
        m_calls.clear();
        m_a->keyPress(Qt::Key_Delete);
        QTRY_COMPARE(names(), QStringList{"bd"});
        QTRY_COMPARE(m_b->shapeManager()->getShapes().size(), 0);
        QTRY_COMPARE(m_a->shapeManager()->getShapes().size(), 0);

        // A page clear empties both boards.
        drawOnA(QStringLiteral("Rectangle"), {10, 10}, {50, 50});
        // Waits until the shape has reached B, since otherwise the check for an empty board could
        // pass before there was anything to clear.
        QTRY_COMPARE(drawn(*m_b), 1);
        m_a->connectionManager().clear();
        QTRY_COMPARE(m_b->shapeManager()->getShapes().size(), 0);
        QTRY_COMPARE(m_a->shapeManager()->getShapes().size(), 0);
    }

    // The calls' argument rules.
    void callArguments()
    {
        ConnectionManager &cm = m_a->connectionManager();
        // A negative page index is raised to 0 before it is sent, as the argument check below
        // shows.
        m_a->pageController().setSelectedPage(-3);
        // An unknown type number and a type that is no number are both refused locally: the result
        // is false and no "p" shows up in the list.
        QVERIFY(!cm.createShape(QStringLiteral("99"), PropertyBag()));
        QVERIFY(!cm.createShape(QStringLiteral("two"), PropertyBag()));
        QTRY_COMPARE(names(), QStringList({"connect", "connect", "s"}));
        QCOMPARE(m_calls.last().args.value(0).toDouble(), 0.0);
        // bringManyToFront sends the ids lowest depth first.
        QStringList ids;
        // The shapes are added on the server side, so board A learns of them through slots and has
        // not sent anything for them.
        for (int i = 0; i < 3; ++i)
            ids << m_service->addShape(QStringLiteral("42"), 3, {{0, 10.0 * i}, {1, 0.0}, {3, 5.0}, {4, 5.0}, {5, 1.0}, {6, 0.0}, {7, 0.0}});
        QTRY_COMPARE(drawn(*m_a), 3);
        QList<ShapePtr> shapes;
        const double depths[] = {5, 2, 9};
        for (int i = 0; i < 3; ++i) {
            shapes << m_a->shapeManager()->getShape(ids[i]);
            // The depths are stored straight into A's property bags to give a known order. With 5,
            // 2 and 9 the shapes sort as second, first, third, which is the order expected in the
            // call.
            shapes.last()->propertyBag().store(QStringLiteral("depth"), depths[i]);
        }
        m_calls.clear();
        // One null entry makes the whole request fail, and the valid shape beside it is not sent
        // either. The single "br" comes from the next line.
        QVERIFY(!cm.bringManyToFront({shapes[0], nullptr}));
        QVERIFY(cm.bringManyToFront(shapes));
        QTRY_COMPARE(names(), QStringList{"br"});
        QStringList sent;
        for (const Value &v : m_calls.last().args.value(0).items())
            sent << v.toString();
        QCOMPARE(sent, QStringList({ids[1], ids[0], ids[2]}));
        // The current page's setting: "sps" with -1, stored under the current page.
        m_calls.clear();
        m_a->pageController().setCurrentPageSetting(QStringLiteral("bg"), QStringLiteral("grid"));
        QTRY_COMPARE(names(), QStringList{"sps"});
        // The call carries -1 instead of the page number, yet the value is read back through the
        // current page. Page 5, which was given no setting, yields undefined.
        QCOMPARE(m_calls.last().args.value(0).toDouble(), -1.0);
        QTRY_COMPARE(m_a->pageController().getCurrentPageSetting(QStringLiteral("bg")).toString(), QStringLiteral("grid"));
        QCOMPARE(m_a->pageController().getPageSetting(5, QStringLiteral("bg")).isUndefined(), true);
    }

    // The editors over the server: a hook drag sends one "u" at once at the
    // release; a drag of the group box sends one "bm"; B follows both.
    void editorsResizeAndMoveTheGroup()
    {
        drawOnA(QStringLiteral("Rectangle"), {10, 20}, {110, 80});
        // The hooks belong to the selected shape, so the selection has to be in place before the
        // press on its corner.
        QTRY_COMPARE(m_a->selectionManager().selectedShapes().size(), 1);
        QTRY_COMPARE(drawn(*m_b), 1);
        const ShapePtr onA = m_a->selectionManager().selectedShapes().first();
        m_calls.clear();
        m_a->pointerPress({110, 80}); // the bottom right hook
        QVERIFY(m_a->selectionManager().shownEditor()->inDrag());
        // The corner moves by (50, 20), so the size goes from 100 by 60 to 150 by 80 while x stays
        // at 10.
        m_a->pointerMove({160, 100});
        frames(1);
        m_a->pointerRelease({160, 100});
        // No frame is advanced after the release, so this passes only if the resize is sent
        // straight away, unlike the plain move, which waits three frames.
        QTRY_COMPARE(names(), QStringList{"u"});
        QCOMPARE(value::number(onA->propertyBag().getProperty("width")), 150.0);
        // Both boards know a shape by the id the server gave it, so A's id finds its counterpart
        // on B.
        const ShapePtr onB = m_b->shapeManager()->getShape(onA->sID);
        QTRY_COMPARE(value::number(onB->propertyBag().getProperty("width")), 150.0);
        QCOMPARE(value::number(onB->propertyBag().getProperty("height")), 80.0);

        drawOnA(QStringLiteral("Circle"), {300, 300}, {340, 340});
        QTRY_COMPARE(drawn(*m_a), 2);
        QTRY_COMPARE(drawn(*m_b), 2);
        m_a->toolManager()->setTool(QStringLiteral("Select"));
        m_a->pointerPress({0, 0}); // a marquee around both
        frames(1);
        m_a->pointerMove({400, 400});
        frames(1);
        m_a->pointerRelease({400, 400});
        QCOMPARE(m_a->selectionManager().selectedShapes().size(), 2);
        m_calls.clear();
        // The rectangle ends at (160, 100) and the circle starts at (300, 300), so this point is
        // in the gap between them. The drag has to be taken by the box around the group, whose
        // offset of (30, 10) is then sent.
        m_a->pointerPress({200, 200}); // inside the group box, on no shape
        m_a->pointerMove({230, 210});
        frames(1);
        m_a->pointerRelease({230, 210});
        QTRY_COMPARE(names(), QStringList{"bm"});
        QCOMPARE(m_calls.last().args.value(1).toDouble(), 30.0);
        QCOMPARE(m_calls.last().args.value(2).toDouble(), 10.0);
        QTRY_COMPARE(value::number(onB->propertyBag().getProperty("x")), 40.0);
        QCOMPARE(value::number(onA->propertyBag().getProperty("x")), 40.0); // A dropped its echo
        frames(5);
        QCOMPARE(names(), QStringList{"bm"}); // and sends nothing more
    }

    // Echo suppression: each registration is matched once, or lapses after 600 ms.
    void echoes()
    {
        const QString id = m_service->addShape(QStringLiteral("42"), 2, {{0, 0.0}, {1, 0.0}, {3, 100.0}, {4, 50.0}, {5, 1.0}, {6, 0.0}, {7, 0.0}});
        QTRY_COMPARE(drawn(*m_a), 1);
        const ShapePtr shape = m_a->shapeManager()->getShape(id);
        ConnectionManager &cm = m_a->connectionManager();
        auto width = [&] { return value::number(shape->propertyBag().getProperty("width")); };
        rtmp::SharedObject *pageOfB = m_b->connectionManager().pageObject();
        // Waits until both page objects hold the new value, which proves that the write has
        // arrived. Whether A's shape then took it over or ignored it is a separate question,
        // answered by width().
        auto serverWrites = [&](double v) {
            m_service->page(QStringLiteral("42"), 0)->setSlot(id + QStringLiteral(".3"), v);
            QTRY_COMPARE(value::number(pageOfB->property(id + QStringLiteral(".3"))), v);
            QTRY_COMPARE(value::number(cm.pageObject()->property(id + QStringLiteral(".3"))), v);
        };
        // Announces that a write of 40 to this slot is to be treated as the shape's own change
        // coming back. Registering does not touch the shape, so its width remains 100.
        cm.registerIgnorableSync(id + QStringLiteral(".3"), 40.0, shape.get());
        serverWrites(40);
        QCOMPARE(width(), 100.0); // ignored
        QCOMPARE(cm.echoEntryCount(), 0);
        // The entry was used up by the 40, so the next write is applied as an ordinary change.
        serverWrites(41);
        QCOMPARE(width(), 41.0);
        cm.registerIgnorableSync(id + QStringLiteral(".3"), 40.0, shape.get());
        // Reaching the limit exactly is enough for the entry to lapse. The same 40 that was
        // ignored earlier is now applied.
        m_clock->advance(ConnectionManager::kEchoMs);
        QCOMPARE(cm.echoEntryCount(), 0);
        serverWrites(40);
        QCOMPARE(width(), 40.0); // lapsed: applied
        // 10 then 20 within 600 ms: both echoes ignored, a third 20 applied.
        cm.registerIgnorableSync(id + QStringLiteral(".3"), 10.0, shape.get());
        cm.registerIgnorableSync(id + QStringLiteral(".3"), 20.0, shape.get());
        // Two entries for one slot can be pending together, and each is used up by its own value.
        // The width therefore stays at 40 through both writes.
        serverWrites(10);
        serverWrites(20);
        QCOMPARE(width(), 40.0);
        // The slot already holds 20, so it is changed to 30 first; otherwise the second 20 would
        // be no change and the wait for it would succeed at once.
        serverWrites(30);
        serverWrites(20);
        QCOMPARE(width(), 20.0);
        // A text shape's text does not lapse.
        const QString text = m_service->addShape(QStringLiteral("42"), 7, {{0, 0.0}, {1, 80.0}, {3, 60.0}, {4, 20.0}, {5, 0.0},
                                                 {6, QStringLiteral("hi")}, {7, QStringLiteral("Sans")}, {8, 12.0}});
        QTRY_VERIFY(m_a->shapeManager()->getShape(text) && m_a->shapeManager()->getShape(text)->isDrawn);
        const ShapePtr t = m_a->shapeManager()->getShape(text);
        cm.registerIgnorableSync(text + QStringLiteral(".6"), QStringLiteral("hello"), t.get());
        // More than eight times the lapse period of other properties, and the entry is still
        // there. Only the matching write removes it.
        m_clock->advance(5000);
        QCOMPARE(cm.echoEntryCount(), 1);
        m_service->page(QStringLiteral("42"), 0)->setSlot(text + QStringLiteral(".6"), QStringLiteral("hello"));
        QTRY_COMPARE(cm.echoEntryCount(), 0);
        // The echo was swallowed, so the bag keeps the text it had before; registering "hello" did
        // not store it.
        QCOMPARE(t->propertyBag().getProperty("text").toString(), QStringLiteral("hi"));
    }

    // Pages: "c" equal to the current page joins nothing; another clears and
    // joins; "l" carries the count; a delete of a property slot or of an
    // unknown shape changes nothing.
    void pages()
    {
        QStringList events;
        // Declared after the event list, so it is destroyed first and the listeners, which hold
        // that list by reference, are gone before it is.
        QObject heard; // the listeners' context, gone with this test
        for (const QString &type : {PageEvent::PAGE_CHANGE, PageEvent::PAGE_COUNT_CHANGE, PageEvent::PAGE_CHANGED})
            m_a->pageEvents().listen<PageEvent>(type, &heard, [&events](const PageEvent &e) {
                events << QStringLiteral("%1 %2/%3").arg(e.type()).arg(e.selectedPage).arg(e.pageCount);
            });
        const QString id = m_service->addShape(QStringLiteral("42"), 2, {{0, 0.0}, {1, 0.0}, {3, 10.0}, {4, 10.0}, {5, 1.0}, {6, 0.0}, {7, 0.0}});
        QTRY_COMPARE(drawn(*m_a), 1);
        ServerSharedObjectPtr page0 = m_service->page(QStringLiteral("42"), 0);
        // Takes away one property of a live shape. The shape must stay drawn, as only the removal
        // of the slot with its bare id would remove it.
        page0->removeSlot(id + QStringLiteral(".5"));
        page0->removeSlot(QStringLiteral("nobody"));
        m_service->pages(QStringLiteral("42"))->setSlot(QStringLiteral("c"), 0.0);
        m_a->connectionManager().createPage();
        // This is also the only wait between the three server writes above and the checks that
        // they changed nothing.
        QTRY_COMPARE(m_a->connectionManager().getPagesLength(), 2);
        QCOMPARE(drawn(*m_a), 1);
        // Writing the current page number again raised no event; the one entry comes from the new
        // page count.
        QCOMPARE(events, QStringList{"pageCountChange 0/2"});
        m_a->connectionManager().setSelectedPage(1);
        QTRY_COMPARE(m_a->connectionManager().getSelectedPage(), 1);
        QCOMPARE(m_a->shapeManager()->getShapes().size(), 0);
        // The selected page can change before the last event has been raised, so the events are
        // awaited separately. The change is announced first and its completion second.
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events.mid(1), QStringList({"pageChange 1/2", "pageChanged 1/2"}));
    }

    // A server that answers "p" with a record, storms of "c", page indexes
    // out of range and a page of 100,000 shapes: bounded, no crash.
    void badServer()
    {
        // Replaces the normal answer to a create call, a shape id, with a record that cannot serve
        // as one.
        m_app->onCall(QStringLiteral("wb.42.p"),
            [](mediaserver::ServerClient &, const QList<Value> &) {
                return mediaserver::CallAnswer::result(Value::record({{"id", "s1"}}));
            });
        // Expected messages have to be announced before they are logged, and QtTest fails the test
        // if one of them does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a shape id"));
        drawOnA(QStringLiteral("Rectangle"), {10, 10}, {40, 40});
        QTRY_COMPARE(names().count("p"), 1);
        // There is no condition to poll for when nothing should happen, so the test gives the
        // answer real time to arrive and then checks that no shape was selected.
        QTest::qWait(50);
        QVERIFY(m_a->selectionManager().selectedShapes().isEmpty());

        m_service->addShape(QStringLiteral("42"), 2, {{0, 0.0}, {1, 0.0}, {3, 10.0}, {4, 10.0}, {5, 1.0}, {6, 0.0}, {7, 0.0}});
        QTRY_COMPARE(drawn(*m_b), 1);
        // The loop does not return to the event loop, so the boards get the clears as one burst
        // and not one by one.
        for (int i = 0; i < 2000; ++i)
            m_service->sendPageClear(QStringLiteral("42"));
        QTRY_COMPARE(m_b->shapeManager()->getShapes().size(), 0);

        // Two bad indexes seen by two boards make four warnings.
        for (int i = 0; i < 4; ++i) // on both boards
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignoring page index"));
        m_service->pages(QStringLiteral("42"))->setSlot(QStringLiteral("c"), -5.0);
        m_service->pages(QStringLiteral("42"))->setSlot(QStringLiteral("c"), 1e9);
        QTest::qWait(200);
        QCOMPARE(m_a->connectionManager().getSelectedPage(), 0);
        QCOMPARE(m_b->connectionManager().getSelectedPage(), 0);

        // Page 1 of 100,000 shapes (types and positions, no sizes: none is drawn).
        mediaserver::ServerSharedObject *big = m_service->page(QStringLiteral("42"), 1);
        // A slot named by the bare id, such as "b7", holds the type; "b7.0" holds its x, which
        // wraps round after 800.
        for (int i = 0; i < 100000; ++i) {
            const QString id = QStringLiteral("b%1").arg(i);
            big->setSlot(id, 2.0);
            big->setSlot(id + QStringLiteral(".0"), double(i % 800));
        }
        // The page count is raised first, so that page 1 exists by the time the boards are told to
        // go there.
        m_service->pages(QStringLiteral("42"))->setSlot(QStringLiteral("l"), 2.0);
        m_service->pages(QStringLiteral("42"))->setSlot(QStringLiteral("c"), 1.0);
        // A load of this size gets up to 60 seconds, as the usual five of the QTRY macros could be
        // too short on a slow machine.
        QVERIFY(QTest::qWaitFor([&] { return m_a->shapeManager()->getShapes().size() == 100000; }, 60000));
        QCOMPARE(drawn(*m_a), 0);
    }

    // Cut sends "d", paste sends "ps"; the pasted shape is selected once drawn.
    // Paste while disconnected returns false and keeps the clipboard.
    void cutThenPaste()
    {
        drawOnA(QStringLiteral("Rectangle"), {10, 20}, {60, 70});
        QTRY_COMPARE(drawn(*m_b), 1);
        // Cutting works on the selection, so the new shape must have been selected before the cut.
        QTRY_COMPARE(m_a->selectionManager().selectedShapes().size(), 1);
        m_calls.clear();
        ShapeController &sc = m_a->shapeController();
        sc.cut();
        QTRY_COMPARE(names(), QStringList{"d"});
        QTRY_COMPARE(m_b->shapeManager()->getShapes().size(), 0);
        QVERIFY(sc.hasClipboardItems());
        QVERIFY(sc.pasteAtPoint(100, 100));
        QTRY_COMPARE(names(), QStringList({"d", "ps"}));
        // The pasted item holds its type under "i" and its properties under "d", keyed by property
        // id. The x sent is the paste point, 100, and not the 10 the shape was drawn at; id 2 is
        // left out, as it is when a shape is created.
        const Value item = m_calls.last().args.value(0).items().value(0);
        QCOMPARE(item.get(u"i").toDouble(), 2.0);
        QCOMPARE(item.get(u"d").get(u"0").toDouble(), 100.0);
        QVERIFY(item.get(u"d").get(u"2").isUndefined());
        QVERIFY(!sc.hasClipboardItems()); // a cut clipboard is emptied by its paste
        QTRY_COMPARE(drawn(*m_b), 1);
        QTRY_COMPARE(m_a->selectionManager().selectedShapes().size(), 1);
        // B holds only the pasted shape, so equal ids show that A selected the one the server
        // created and not a leftover of the cut.
        QCOMPARE(m_a->selectionManager().selectedShapes().first()->sID, m_b->shapeManager()->getShapes().first()->sID);

        // The copy is made while the shape is still there and selected; the disconnect follows, so
        // that only the missing connection can make the paste fail.
        sc.copy();
        m_a->disconnect();
        QVERIFY(!sc.paste());
        QVERIFY(sc.hasClipboardItems());
        QVERIFY(!m_a->connectionManager().createShape(QStringLiteral("2"), PropertyBag()));
        // Without a connection there is no page: the index is -1, the count 0 and the settings are
        // absent.
        QCOMPARE(m_a->connectionManager().getSelectedPage(), -1);
        QCOMPARE(m_a->connectionManager().getPagesLength(), 0);
        QVERIFY(value::absent(m_a->connectionManager().getPageSettings(0)));
    }

    // The page printed to a PDF shows the shapes (rendered by pdftoppm).
    void printPageToPdf()
    {
        m_service->addShape(QStringLiteral("42"), 2,
                            {{0, 20.0}, {1, 20.0}, {3, 100.0}, {4, 60.0}, {5, 1.0}, {6, 0.0}, {7, double(0x00AA00)}});
        QTRY_COMPARE(drawn(*m_a), 1);
        QTemporaryDir dir;
        PdfPagePrinter printer(dir.filePath(QStringLiteral("page.pdf")));
        QVERIFY2(m_a->printPage(printer), qPrintable(printer.error()));
        QProcess render;
        // At 72 dots per inch one pixel equals one PDF point, so the checks below can use board
        // coordinates. With -singlefile the output is named page.png, with no page number added.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                   QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("page.pdf")),
                                                   dir.filePath(QStringLiteral("page"))});
        // Also fails if pdftoppm could not be started, so the tool has to be installed where the
        // tests run.
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        // The centre of the rectangle, which starts at (20, 20) and is 100 by 60. Its fill has a
        // green part of 0xAA, or 170, and no red, so the limits leave some room for rendering
        // differences.
        const QColor inside = page.pixelColor(70, 50);
        QVERIFY2(inside.green() > 140 && inside.red() < 60, qPrintable(inside.name()));
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
        // A file that cannot be written prints nothing.
        PdfPagePrinter nowhere(dir.filePath(QStringLiteral("missing/page.pdf")));
        // The folder "missing" was not created, so the file cannot be opened and printPage reports
        // false.
        QVERIFY(!m_a->printPage(nowhere));
    }
};

// The test class is declared in this source file, so the moc output included below is what
// supplies its meta-object; QtTest finds the private slots through it.
QTEST_MAIN(BoardSync)
#include "tst_BoardSync.moc"
