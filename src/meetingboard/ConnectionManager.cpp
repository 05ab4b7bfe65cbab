/*
 * Links the board's shape model to shared objects on the server. The pages object names the
 * current page; a new index makes joinPage() replace the page object, whose syncs then feed the
 * ShapeManager. Outgoing edits go through send() as named calls, and their results come back as
 * syncs or as answers carrying shape ids. Echo entries tie the two directions together, letting
 * onPageSync() skip a change that was registered here. connect() must run first, because it sets
 * the prefix that names every object and call.
 */
#include "ConnectionManager.h"

#include "BoardEventDispatcher.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "ISelectionManager.h"
#include "PropertyBag.h"
#include "ShapeManager.h"
#include "ShapeRef.h"
#include "ToolManager.h"
#include "WhiteboardTool.h"
#include "amf/AmfJson.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace meetingboard {

// The page object's client: its remote method "c" (the page was cleared).
class ConnectionManager::PageClient : public rtmp::ClientObject {
public:
    explicit PageClient(ConnectionManager *owner) : m_owner(owner) {}
    bool invoke(const QString &name, const QList<amf::Value> &, amf::Value *) override
    {
        // Returning false reports any other method name as not handled here.
        if (name != QLatin1String("c"))
            return false;
        m_owner->onPageCleared();
        return true;
    }

private:
    ConnectionManager *m_owner;
};

ConnectionManager::ConnectionManager(IBoard *board, BoardEventDispatcher *pageEvents, QObject *parent)
    : QObject(parent), m_board(board), m_pageEvents(pageEvents)
{
}

// The status link goes first, so closing the objects cannot lead back into onStatus() during
// destruction.
ConnectionManager::~ConnectionManager()
{
    QObject::disconnect(m_statusLink);
    closeObjects();
}

bool ConnectionManager::isConnected() const
{
    return m_connection && m_connection->isConnected() && !m_prefix.isEmpty();
}

// Can be called again to switch connection or board: the old status link, shared objects and
// echoes are dropped before the new pages object opens. Board id "7" gives the prefix "wb.7.".
void ConnectionManager::connect(rtmp::Connection *connection, const QString &boardId)
{
    QObject::disconnect(m_statusLink);
    m_connection = connection;
    if (connection)
        m_statusLink = QObject::connect(connection, &rtmp::Connection::status, this, &ConnectionManager::onStatus);
    m_prefix = QStringLiteral("wb.") + boardId + QLatin1Char('.');
    // With -1 as the page, the first index the server reports differs from it, even 0, so
    // onPagesSync() joins that page.
    m_page = -1;
    m_pageCount = -1;
    if (connection && connection->isConnected()) {
        connection->call(m_prefix + QStringLiteral("connect"));
        emit callSent(QStringLiteral("connect"));
    }
    closeObjects();
    m_echoes.clear();
    if (!connection)
        return;
    m_pages = std::make_unique<rtmp::SharedObject>(m_prefix + QStringLiteral("pages"), true);
    // The sync handler is attached before the object connects, so the first sync cannot be missed.
    QObject::connect(m_pages.get(), &rtmp::SharedObject::sync, this, &ConnectionManager::onPagesSync);
    m_pages->connect(connection);
}

// Our handlers are detached before close(), so closing triggers none of them. The page object also
// lets go of its client before m_pageClient is freed, as it holds only a raw pointer to it.
void ConnectionManager::closeObjects()
{
    if (m_pages) {
        m_pages->disconnect(this);
        m_pages->close();
        m_pages.reset();
    }
    if (m_pageObject) {
        m_pageObject->disconnect(this);
        m_pageObject->setClient(nullptr);
        m_pageObject->close();
        m_pageObject.reset();
    }
    m_pageClient.reset();
}

void ConnectionManager::disconnect()
{
    QObject::disconnect(m_statusLink);
    m_connection = nullptr;
    m_prefix.clear();
    closeObjects();
    m_echoes.clear();
    m_page = -1;
    m_pageCount = -1;
    // Sent after the reset, so listeners already see page -1 and a page count of 0 from the
    // getters.
    dispatchPage(PageEvent::PAGE_CHANGE);
    dispatchPage(PageEvent::PAGE_COUNT_CHANGE);
}

void ConnectionManager::onStatus(const rtmp::StatusEvent &event)
{
    if (event.code() == QLatin1String("NetConnection.Connect.Closed"))
        emit connectionClosed();
}

// The event carries the page and count as they are now, so callers update both fields before
// calling this.
void ConnectionManager::dispatchPage(const QString &type)
{
    if (m_pageEvents)
        m_pageEvents->dispatchEvent(PageEvent(type, m_page, m_pageCount));
}

// A page index or count from the server: a whole number in a sane range.
static bool pageNumber(const Value &v, int *out)
{
    const double d = value::number(v);
    // The range is tested before the cast to int: 3 passes, while 2.5, -1 and NaN are refused and
    // leave *out untouched.
    if (!std::isfinite(d) || d < 0 || d > 1e6 || d != std::trunc(d))
        return false;
    *out = int(d);
    return true;
}

void ConnectionManager::onPagesSync(const QList<rtmp::SyncChange> &changes)
{
    for (const rtmp::SyncChange &c : changes) {
        // Tested on each pass, because a listener called from joinPage() or dispatchPage() may
        // disconnect the board and destroy the pages object.
        if (!m_pages)
            return;
        const Value v = m_pages->property(c.name);
        int n = 0;
        if (c.name == QLatin1String("c")) {
            if (!pageNumber(v, &n)) {
                // A missing index is passed over without a warning; an unusable one is logged, and
                // the current page stays.
                if (!value::absent(v))
                    qWarning().noquote() << "board: ignoring page index" << echoText(v);
                continue;
            }
            if (n != m_page)
                joinPage(n);
        } else if (c.name == QLatin1String("l")) {
            // An unusable count keeps the former one and sends no event.
            if (pageNumber(v, &n)) {
                m_pageCount = n;
                dispatchPage(PageEvent::PAGE_COUNT_CHANGE);
            }
        } else if (m_page >= 0 && c.name == QLatin1Char('s') + QString::number(m_page)) {
            // Only the current page's settings matter here: on page 2, slot "s2" raises the event
            // and "s3" does not.
            dispatchPage(PageEvent::PAGE_SETTINGS);
        }
    }
}

// Swaps the page object for that of the given index. The old page's echoes and shapes are cleared
// before the new object connects, so nothing of the old page mixes with the new syncs. PAGE_CHANGE
// goes out last, when m_page already holds the new index; PAGE_CHANGED follows with the page's
// first sync.
void ConnectionManager::joinPage(int index)
{
    if (index == m_page || !m_connection)
        return;
    m_firstSynced = false;
    m_echoes.clear();
    if (m_pageObject) {
        m_pageObject->disconnect(this);
        m_pageObject->setClient(nullptr);
        m_pageObject->close();
        m_pageObject.reset();
    }
    m_pageObject = std::make_unique<rtmp::SharedObject>(m_prefix + QLatin1Char('p') + QString::number(index), true);
    m_pageClient = std::make_unique<PageClient>(this);
    // The client is set before connecting, so a page clear sent early still finds its handler.
    m_pageObject->setClient(m_pageClient.get());
    if (ShapeManager *shapes = m_board->shapeManager())
        shapes->clear();
    QObject::connect(m_pageObject.get(), &rtmp::SharedObject::sync, this, &ConnectionManager::onPageSync);
    m_pageObject->connect(m_connection);
    m_page = index;
    dispatchPage(PageEvent::PAGE_CHANGE);
}

void ConnectionManager::onPageCleared()
{
    // Entries for the cleared shapes would otherwise stay and could swallow a later change with
    // the same slot and value.
    m_echoes.clear();
    if (ShapeManager *shapes = m_board->shapeManager())
        shapes->clear();
}

void ConnectionManager::onPageSync(const QList<rtmp::SyncChange> &changes)
{
    ShapeManager *shapes = m_board->shapeManager();
    if (!shapes || !m_pageObject)
        return;
    rtmp::SharedObject *page = m_pageObject.get();
    for (const rtmp::SyncChange &c : changes) {
        if (c.code == rtmp::SyncChange::Code::Change) {
            const Value v = page->property(c.name);
            // The change was already applied here, so applying it again is skipped; the matched
            // entry is used up, and an equal change later goes through.
            if (takeEcho(c.name, v))
                continue;
            shapes->sync(c.name, v);
        } else if (c.code == rtmp::SyncChange::Code::Delete) {
            // A dotted slot is one property of a shape, and losing it does not remove the shape.
            // Only a deleted slot without a dot, the shape's own id, does.
            if (c.name.contains(QLatin1Char('.')))
                continue;
            if (const ShapePtr shape = shapes->getShape(c.name))
                shapes->removeShape(shape);
        }
    }
    // Runs once after the whole batch, so the shapes are brought up to date when all changes of
    // this sync are in.
    shapes->updateAfterSync();
    if (!m_firstSynced) {
        m_firstSynced = true;
        dispatchPage(PageEvent::PAGE_CHANGED);
        // The settings may have arrived with the pages object before this page was joined, when
        // their slot was not yet the current one, so they are announced here.
        if (!value::absent(getPageSettings(m_page)))
            dispatchPage(PageEvent::PAGE_SETTINGS);
    }
}

QString ConnectionManager::echoText(const Value &v)
{
    // Seventeen digits keep different doubles apart, while an integer 5 and a double 5.0 both give
    // "5" and still match. A flag gives "1" or "0".
    if (v.isNumber() || v.isBool())
        return QString::number(value::number(v), 'g', 17);
    if (v.isString())
        return v.toString();
    // Compound values (point lists): their JSON form, unless it would be huge.
    if (amf::expandedSize(v, 100000) >= 100000)
        return QStringLiteral("\x01uncomparable");
    return QString::fromUtf8(QJsonDocument(QJsonArray{amf::toJson(v)}).toJson(QJsonDocument::Compact));
}

void ConnectionManager::registerIgnorableSync(const QString &slot, const Value &v, ShapeRef *shape)
{
    // The value is stored as text, so a later change to a shared payload cannot alter what the
    // echo is compared with.
    Echo e{m_nextEcho++, slot, echoText(v), {}};
    const bool textOfText = shape && slot.contains(QLatin1String(".6")) && shape->tool()
        && shape->tool()->getName() == QLatin1String("Text");
    // An entry for a text shape's text gets no timer. It stays until it is matched or the echo
    // list is cleared by a page change, a page clear or a new connection.
    if (!textOfText) {
        const quint64 id = e.id;
        e.expiry = clk::Clock::instance().singleShot(kEchoMs, [this, id] {
            // Erases by id, since positions in the vector shift as other entries are matched or
            // expire.
            std::erase_if(m_echoes, [id](const Echo &x) { return x.id == id; });
        }, this);
    }
    m_echoes.push_back(std::move(e));
}

bool ConnectionManager::takeEcho(const QString &slot, const Value &v)
{
    if (m_echoes.empty())
        return false;
    const QString text = echoText(v);
    // Takes the oldest match only, so two equal registrations absorb two echoes.
    for (auto it = m_echoes.begin(); it != m_echoes.end(); ++it) {
        if (it->slot == slot && it->text == text) {
            m_echoes.erase(it);
            return true;
        }
    }
    return false;
}

Value ConnectionManager::getPageSettings(int index) const
{
    if (!m_pages || index < 0)
        return Value::null();
    const Value v = m_pages->property(QLatin1Char('s') + QString::number(index));
    return value::absent(v) ? Value::null() : v;
}

// The common way out for the calls: it adds the board prefix and attaches the answer handler if
// there is one. True means the call was handed to the connection, not that the server accepted it.
bool ConnectionManager::send(const QString &suffix, const QList<amf::Value> &args,
                             std::function<void(const amf::Value &)> answer)
{
    if (!isConnected())
        return false;
    rtmp::Responder responder;
    if (answer)
        responder.onResult = std::move(answer);
    m_connection->call(m_prefix + suffix, responder, args);
    emit callSent(suffix);
    return true;
}

// --- the calls -------------------------------------------------------------

// An sID from the server: a non-empty text (or a whole number) without ".".
static bool shapeId(const Value &v, QString *out)
{
    QString id;
    if (v.isString())
        id = v.toString();
    else if (v.isNumber() && std::isfinite(value::number(v)) && value::number(v) == std::trunc(value::number(v)))
        id = QString::number(qint64(value::number(v)));
    // A dot is refused because it separates a shape id from a property in slot names. A numeric 12
    // becomes "12"; 12.5 leaves the id empty and fails.
    if (id.isEmpty() || id.size() > 64 || id.contains(QLatin1Char('.')))
        return false;
    *out = id;
    return true;
}

// Asks the server to create a shape and adds nothing to the model here; the shape itself arrives
// through onPageSync(). The tool id must parse as a number known to the tool manager.
bool ConnectionManager::createShape(const QString &toolId, const PropertyBag &bag)
{
    if (!isConnected())
        return false;
    bool ok = false;
    const double id = toolId.toDouble(&ok);
    WhiteboardTool *tool = ok ? m_board->toolManager()->getTool(id) : nullptr;
    if (!tool)
        return false;
    QList<Value> records;
    const auto &source = tool->getPropertyBagSource();
    for (int i = 0; i < source.size(); ++i) {
        // Index 2 is left out, but the others keep their positions: a source of four properties
        // sends "i" as 0, 1 and 3.
        if (i == 2)
            continue;
        records << Value::record({{QStringLiteral("i"), QString::number(i)},
                                  {QStringLiteral("v"), bag.getProperty(source[i].name)}});
    }
    // The answer may come after this object is gone, so the handler holds a guarded pointer and
    // tests it first.
    QPointer<ConnectionManager> self(this);
    return send(QStringLiteral("p"), {toolId, Value::list(records)}, [self](const amf::Value &answer) {
        QString sID;
        if (!self)
            return;
        if (!shapeId(answer, &sID)) {
            qWarning().noquote() << "board: ignoring a create answer that is not a shape id:" << echoText(answer);
            return;
        }
        if (ShapeManager *shapes = self->m_board->shapeManager())
            shapes->stagedFocus(sID);
    });
}

void ConnectionManager::updateShape(const QString &sID, const QList<Value> &records)
{
    send(QStringLiteral("u"), {sID, Value::list(records)});
}

void ConnectionManager::deleteShape(const ShapePtr &shape)
{
    // Returning early matters: hiding the shape without sending the request would leave it
    // invisible but still present on the server.
    if (!isConnected() || !shape)
        return;
    // The sprite is hidden at once for a quick response; the model keeps the shape until the
    // server's delete reaches onPageSync().
    if (shape->sprite)
        shape->sprite->setVisible(false);
    if (ISelectionManager *selection = m_board->selection())
        selection->removeShapeFromFocus(shape);
    send(QStringLiteral("d"), {shape->sID});
}

void ConnectionManager::deleteShapes(const QList<ShapePtr> &shapes)
{
    if (!isConnected())
        return;
    QList<Value> ids;
    QList<ShapePtr> hidden;
    for (const ShapePtr &s : shapes) {
        if (!s)
            continue;
        if (s->sprite)
            s->sprite->setVisible(false);
        ids << s->sID;
        hidden << s;
    }
    // Focus is dropped after the ids are collected and all sprites hidden, over a list already
    // free of null entries.
    if (ISelectionManager *selection = m_board->selection()) {
        for (const ShapePtr &s : std::as_const(hidden))
            selection->removeShapeFromFocus(s);
    }
    send(QStringLiteral("bd"), {Value::list(ids)});
}

void ConnectionManager::batchDrag(const QStringList &sIDs, double dx, double dy)
{
    QList<Value> ids;
    for (const QString &s : sIDs)
        ids << s;
    send(QStringLiteral("bm"), {Value::list(ids), dx, dy});
}

void ConnectionManager::bringToFront(const ShapePtr &shape)
{
    if (shape)
        send(QStringLiteral("r"), {shape->sID});
}

bool ConnectionManager::bringManyToFront(const QList<ShapePtr> &shapes)
{
    if (!isConnected())
        return false;
    for (const ShapePtr &s : shapes) {
        if (!s) {
            qWarning() << "bringManyToFront array contained a non ShapeRef object";
            return false;
        }
    }
    QList<ShapePtr> sorted = shapes;
    // Sent from lowest to highest depth, so the list carries the present stacking order. Depths 5,
    // 2, 5 go out as 2, 5, 5, with the equal ones in the caller's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ShapePtr &a, const ShapePtr &b) {
        return value::number(a->propertyBag().getProperty(QStringLiteral("depth")))
            < value::number(b->propertyBag().getProperty(QStringLiteral("depth")));
    });
    QList<Value> ids;
    for (const ShapePtr &s : sorted)
        ids << s->sID;
    return send(QStringLiteral("br"), {Value::list(ids)});
}

bool ConnectionManager::paste(const QList<Value> &items)
{
    QPointer<ConnectionManager> self(this);
    return send(QStringLiteral("ps"), {Value::list(items)}, [self](const amf::Value &answer) {
        // The connection may have closed between the request and its answer.
        if (!self || !self->isConnected())
            return;
        QStringList ids;
        for (const Value &v : answer.items()) {
            QString id;
            if (!shapeId(v, &id)) {
                qWarning().noquote() << "board: ignoring a paste answer that is not a list of shape ids";
                // One bad id rejects the whole answer, so focus is never staged for part of a
                // paste.
                return;
            }
            ids << id;
        }
        if (ShapeManager *shapes = self->m_board->shapeManager())
            shapes->stagedFocusMultiple(ids);
    });
}

void ConnectionManager::globalUndo() { send(QStringLiteral("ud"), {}); }
void ConnectionManager::globalRedo() { send(QStringLiteral("rd"), {}); }

void ConnectionManager::createPage(const Value &settings)
{
    send(QStringLiteral("cnp"), value::absent(settings) ? QList<Value>() : QList<Value>{settings});
}

void ConnectionManager::setSelectedPage(double index)
{
    // Cuts fractions and replaces unusable input: 2.7 sends 2, while -1 or NaN sends 0. m_page
    // changes only when the server's sync arrives.
    send(QStringLiteral("s"), {std::isfinite(index) && index >= 0 ? std::trunc(index) : 0.0});
}

void ConnectionManager::clear() { send(QStringLiteral("c"), {}); }
void ConnectionManager::clearPageAt(double index) { send(QStringLiteral("cpa"), {index}); }
void ConnectionManager::clearPages() { send(QStringLiteral("cp"), {}); }

void ConnectionManager::setPageSetting(double index, const QString &name, const Value &v)
{
    send(QStringLiteral("sps"), {index, name, v});
}

} // namespace meetingboard
