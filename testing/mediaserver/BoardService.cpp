/*
 * Turns whiteboard calls into slot writes on an application's shared objects. A call name is split
 * into a board and a suffix, which picks one branch that works on the board's current page unless
 * it concerns the page list. Edits that can be undone first put the page's whole slot list on that
 * page's undo list, so the snapshot has to come before the first write. Snapshots and the id
 * counter live in memory per board, while shapes, page count and current page live in the shared
 * objects.
 */
#include "BoardService.h"

#include "ServerClient.h"

#include <QRegularExpression>
#include <cmath>

namespace mediaserver {

namespace {

// "wb.room1.ps" gives "room1" and "ps". A board name cannot hold a dot, so "wb.a.b.p" does not
// match and is answered as an unknown method.
const QRegularExpression kBoardCall(QStringLiteral("^wb\\.([^.]+)\\.([a-z]+)$"));

// A property id as the client sends it: a whole number 0..63 (text or number).
bool propertyId(const amf::Value &v, int *out)
{
    bool ok = false;
    const double d = v.isString() ? v.toString().toDouble(&ok) : (v.isNumber() ? (ok = true, v.toDouble()) : 0);
    // 7 and "7" both give 7, while 7.5, -1, 64 and "abc" are refused. The range is tested before
    // the cast to int, and `out` keeps its old value on failure.
    if (!ok || !std::isfinite(d) || d != std::trunc(d) || d < 0 || d > 63)
        return false;
    *out = int(d);
    return true;
}

// Text that is no number counts as 0, so callers can do sums on a slot without checking it first.
double numberOf(const amf::Value &v)
{
    if (v.isNumber())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0;
}

QStringList idList(const amf::Value &v)
{
    QStringList ids;
    for (const amf::Value &item : v.items()) {
        // The limit counts accepted ids, not items looked at. Duplicates are kept, so an id listed
        // twice in "bm" moves its shape twice.
        if (ids.size() >= BoardService::kMaxItems)
            break;
        if (item.isString() && !item.toString().isEmpty())
            ids << item.toString();
    }
    return ids;
}

} // namespace

BoardService::BoardService(ServerApplication &app, QObject *parent) : QObject(parent), m_app(app)
{
    m_app.onCallPrefix(QStringLiteral("wb."), [this](ServerClient &, const QString &name, const QList<amf::Value> &args) {
        const auto m = kBoardCall.match(name);
        if (!m.hasMatch())
            return CallAnswer::error(QStringLiteral("Method not found (%1).").arg(name));
        // The signal goes out after the call has been carried out, and also when handle() answers
        // with an error. A name that fails the pattern emits nothing.
        const CallAnswer answer = handle(m.captured(1), m.captured(2), args);
        emit handled(m.captured(1), m.captured(2));
        return answer;
    });
}

ServerSharedObject *BoardService::object(const QString &name)
{
    ServerSharedObject *so = m_app.useSharedObject(name, true);
    // Set on every fetch, so the filter is in place whichever method opens the object first.
    so->setWriteFilter([](ServerClient &, const QString &, const amf::Value &) { return false; });
    return so;
}

ServerSharedObject *BoardService::pages(const QString &board)
{
    // Has to be asked before object() opens the shared object, or a new board could not be told
    // from an old one. An existing object that lacks "l" gets the same start values: one page,
    // with page 0 current.
    const bool fresh = !m_app.sharedObject(QStringLiteral("wb.%1.pages").arg(board));
    ServerSharedObject *so = object(QStringLiteral("wb.%1.pages").arg(board));
    if (fresh || so->slot(QStringLiteral("l")).isUndefined()) {
        so->setSlot(QStringLiteral("l"), 1.0);
        so->setSlot(QStringLiteral("c"), 0.0);
    }
    return so;
}

ServerSharedObject *BoardService::page(const QString &board, int index)
{
    return object(QStringLiteral("wb.%1.p%2").arg(board).arg(index));
}

int BoardService::currentPage(const QString &board)
{
    return int(numberOf(pages(board)->slot(QStringLiteral("c"))));
}

ServerSharedObject *BoardService::currentObject(const QString &board)
{
    return page(board, currentPage(board));
}

// Call this before changing the current page. It stores the full slot list, drops the oldest once
// there are more than kUndoDepth, and empties the redo list, because a new change makes the undone
// states unreachable.
void BoardService::remember(const QString &board)
{
    Board &b = m_boards[board];
    const int p = currentPage(board);
    QList<amf::Members> &undo = b.undo[p];
    undo.append(page(board, p)->slotList());
    if (undo.size() > kUndoDepth)
        undo.removeFirst();
    b.redo[p].clear();
}

// Writes only the differences: slots absent from the snapshot are removed, and equal ones are left
// alone. If the page has s1.0 = 5 and s1.1 = 8 and the snapshot has 3 and 8, only s1.0 is set.
void BoardService::restore(ServerSharedObject *so, const amf::Members &slotNames)
{
    QHash<QString, amf::Value> wanted;
    for (const amf::Member &m : slotNames)
        wanted.insert(m.first, m.second);
    QStringList gone;
    for (const amf::Member &m : so->slotList()) {
        if (!wanted.contains(m.first))
            gone << m.first;
    }
    for (const QString &s : gone)
        so->removeSlot(s);
    for (const amf::Member &m : slotNames) {
        if (!(so->slot(m.first) == m.second))
            so->setSlot(m.first, m.second);
    }
}

QString BoardService::newId(const QString &board)
{
    // The counter belongs to the board, not the page, and undo does not turn it back. A shape
    // brought back by undo therefore cannot meet a newer shape with its id.
    return QStringLiteral("s%1").arg(m_boards[board].nextId++);
}

int BoardService::topDepth(ServerSharedObject *so) const
{
    // An empty page gives -1, so its first shape gets depth 0. The dot in the ending matters:
    // "s1.12" does not end in ".2" and is not taken for a depth.
    int top = -1;
    for (const amf::Member &m : so->slotList()) {
        if (m.first.endsWith(QLatin1String(".2")))
            top = std::max(top, int(numberOf(m.second)));
    }
    return top;
}

void BoardService::writeProps(ServerSharedObject *so, const QString &sID, const QList<amf::Value> &records)
{
    for (const amf::Value &r : records) {
        int id = 0;
        // Property 2 is the depth, which only addShape() and raise() assign, so a client's value
        // for it is dropped. A bad record is skipped alone and the rest are still written.
        if (!propertyId(r.get(u"i"), &id) || id == 2)
            continue;
        so->setSlot(sID + QLatin1Char('.') + QString::number(id), r.get(u"v"));
    }
}

void BoardService::deleteShape(ServerSharedObject *so, const QString &sID)
{
    // The dot keeps "s1" from also matching the slots of "s10".
    const QString prefix = sID + QLatin1Char('.');
    QStringList slotNames;
    for (const amf::Member &m : so->slotList()) {
        if (m.first.startsWith(prefix))
            slotNames << m.first;
    }
    for (const QString &s : slotNames)
        so->removeSlot(s);
    so->removeSlot(sID);
}

void BoardService::clearPage(ServerSharedObject *so)
{
    QStringList slotNames;
    for (const amf::Member &m : so->slotList())
        slotNames << m.first;
    for (const QString &s : slotNames)
        so->removeSlot(s);
}

// The order of `ids` becomes the stacking order: with a top depth of 4, the list s3, s1 gives s3
// depth 5 and s1 depth 6. Unknown ids use up no depth.
void BoardService::raise(ServerSharedObject *so, const QStringList &ids)
{
    int top = topDepth(so);
    for (const QString &id : ids) {
        if (so->slot(id).isUndefined())
            continue;
        so->setSlot(id + QStringLiteral(".2"), double(++top));
    }
}

// Adds to the current page without taking a snapshot; "p" and "ps" do that before they call it.
// Property 2 in `props` is ignored, and the depth is one above the highest present, so depths 0
// and 3 lead to 4.
QString BoardService::addShape(const QString &board, int tool, const QList<std::pair<int, amf::Value>> &props)
{
    ServerSharedObject *so = currentObject(board);
    const QString sID = newId(board);
    const int depth = topDepth(so) + 1;
    so->setSlot(sID, double(tool));
    for (const auto &[k, v] : props) {
        if (k != 2)
            so->setSlot(sID + QLatin1Char('.') + QString::number(k), v);
    }
    so->setSlot(sID + QStringLiteral(".2"), double(depth));
    return sID;
}

void BoardService::seed(const amf::Value &whiteboard)
{
    const QString board = whiteboard.get(u"board").toString();
    // A board with a dot in its name could not be reached by any call, see kBoardCall.
    if (board.isEmpty() || board.contains(QLatin1Char('.')))
        return;
    for (const amf::Value &shape : whiteboard.get(u"shapes").items()) {
        int tool = 0;
        if (!propertyId(shape.get(u"tool"), &tool))
            continue;
        QList<std::pair<int, amf::Value>> props;
        for (const auto &m : shape.get(u"props").members()) {
            int id = 0;
            if (propertyId(m.first, &id))
                props.append({id, m.second});
        }
        addShape(board, tool, props);
    }
}

void BoardService::sendPageClear(const QString &board)
{
    currentObject(board)->send(QStringLiteral("c"), {});
}

CallAnswer BoardService::handle(const QString &board, const QString &suffix, const QList<amf::Value> &args)
{
    // value() yields a default value for an argument that was not sent, so short calls reach the
    // branches without reading past the list.
    const amf::Value a0 = args.value(0), a1 = args.value(1), a2 = args.value(2);
    m_log << suffix;
    if (suffix == QLatin1String("connect")) {
        pages(board);
        return CallAnswer::result();
    }
    ServerSharedObject *so = currentObject(board);
    if (suffix == QLatin1String("p")) {
        int tool = 0;
        // Checked before remember(), so a refused call leaves no undo step and keeps the redo
        // list.
        if (!propertyId(a0, &tool))
            return CallAnswer::error(QStringLiteral("bad tool id"));
        remember(board);
        QList<std::pair<int, amf::Value>> props;
        for (const amf::Value &r : a1.items()) {
            int id = 0;
            if (propertyId(r.get(u"i"), &id))
                props.append({id, r.get(u"v")});
        }
        return CallAnswer::result(addShape(board, tool, props));
    }
    if (suffix == QLatin1String("ps")) {
        // One snapshot covers the whole batch, so a single "ud" takes back every shape of it.
        // Items with a bad tool id are skipped and get no entry in the answer, which can then be
        // shorter than the request.
        remember(board);
        QList<amf::Value> ids;
        for (const amf::Value &item : a0.items()) {
            if (ids.size() >= kMaxItems)
                break;
            int tool = 0;
            if (!propertyId(item.get(u"i"), &tool))
                continue;
            QList<std::pair<int, amf::Value>> props;
            for (const auto &m : item.get(u"d").members()) {
                int id = 0;
                if (propertyId(m.first, &id))
                    props.append({id, m.second});
            }
            ids << addShape(board, tool, props);
        }
        return CallAnswer::result(amf::Value::list(ids));
    }
    if (suffix == QLatin1String("u")) {
        // Changing a shape that is gone, perhaps deleted by another client, is answered as a
        // success but adds no undo step.
        if (so->slot(a0.toString()).isUndefined())
            return CallAnswer::result();
        remember(board);
        writeProps(so, a0.toString(), a1.items());
    } else if (suffix == QLatin1String("d")) {
        remember(board);
        deleteShape(so, a0.toString());
    } else if (suffix == QLatin1String("bd")) {
        remember(board);
        for (const QString &id : idList(a0))
            deleteShape(so, id);
    } else if (suffix == QLatin1String("bm")) {
        remember(board);
        const double dx = numberOf(a1), dy = numberOf(a2);
        for (const QString &id : idList(a0)) {
            // Without this check a deleted shape would get stray position slots. For a shape that
            // exists, x = 10 and dx = 5 give 15, and a missing coordinate counts as 0.
            if (so->slot(id).isUndefined())
                continue;
            so->setSlot(id + QStringLiteral(".0"), numberOf(so->slot(id + QStringLiteral(".0"))) + dx);
            so->setSlot(id + QStringLiteral(".1"), numberOf(so->slot(id + QStringLiteral(".1"))) + dy);
        }
    } else if (suffix == QLatin1String("r") || suffix == QLatin1String("br")) {
        remember(board);
        raise(so, suffix == QLatin1String("r") ? QStringList{a0.toString()} : idList(a0));
    } else if (suffix == QLatin1String("c")) {
        remember(board);
        clearPage(so);
        so->send(QStringLiteral("c"), {});
    } else if (suffix == QLatin1String("cpa")) {
        const double n = numberOf(a0);
        if (n >= 0 && n < numberOf(pages(board)->slot(QStringLiteral("l"))))
            clearPage(page(board, int(n)));
    } else if (suffix == QLatin1String("cp")) {
        ServerSharedObject *p = pages(board);
        // Read before "l" is set back to 1, since the loop needs the old count to reach every
        // page.
        const int count = int(numberOf(p->slot(QStringLiteral("l"))));
        for (int i = 0; i < count; ++i)
            clearPage(page(board, i));
        p->setSlot(QStringLiteral("l"), 1.0);
        p->setSlot(QStringLiteral("c"), 0.0);
    } else if (suffix == QLatin1String("cnp")) {
        ServerSharedObject *p = pages(board);
        const int count = int(numberOf(p->slot(QStringLiteral("l"))));
        // The old count is the new page's index: with two pages the settings go to "s2" and "l"
        // becomes 3. At 1000 pages the call changes nothing but still gets a plain result.
        if (count < 1000) {
            if (a0.isRecord())
                p->setSlot(QStringLiteral("s%1").arg(count), a0);
            p->setSlot(QStringLiteral("l"), double(count + 1));
        }
    } else if (suffix == QLatin1String("s")) {
        ServerSharedObject *p = pages(board);
        const double n = numberOf(a0);
        // Keeps "c" a whole number from 0 to "l" - 1; any other request is ignored.
        if (n >= 0 && n < numberOf(p->slot(QStringLiteral("l"))) && n == std::trunc(n))
            p->setSlot(QStringLiteral("c"), n);
    } else if (suffix == QLatin1String("sps")) {
        ServerSharedObject *p = pages(board);
        double n = numberOf(a0);
        // -1 stands for the current page.
        if (n == -1)
            n = currentPage(board);
        if (n >= 0 && n < numberOf(p->slot(QStringLiteral("l")))) {
            const QString slot = QStringLiteral("s%1").arg(int(n));
            // The record is read, changed in one field and written back whole, so the page's other
            // settings survive.
            amf::Value settings = p->slot(slot).isRecord() ? p->slot(slot) : amf::Value::record();
            settings.set(a1.toString(), a2);
            p->setSlot(slot, settings);
        }
    } else if (suffix == QLatin1String("ud") || suffix == QLatin1String("rd")) {
        Board &b = m_boards[board];
        const int p = currentPage(board);
        QList<amf::Members> &from = suffix == QLatin1String("ud") ? b.undo[p] : b.redo[p];
        QList<amf::Members> &to = suffix == QLatin1String("ud") ? b.redo[p] : b.undo[p];
        if (!from.isEmpty()) {
            // The present state goes to the opposite list before restore() overwrites it. After a
            // change from A to B, undo holds A; "ud" brings back A and puts B on redo, and "rd"
            // reverses that.
            to.append(so->slotList());
            restore(so, from.takeLast());
        }
    } else {
        return CallAnswer::error(QStringLiteral("Method not found (wb.%1.%2).").arg(board, suffix));
    }
    return CallAnswer::result();
}

} // namespace mediaserver
