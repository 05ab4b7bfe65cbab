/*
 * Opens the data object and the optional log object, listens to the canvas, and keeps the page
 * records that lie between them. Changes in the objects come in through the sync handlers, while
 * canvas events run the other way into the event handlers. m_pages caches records by slot name:
 * pageRecord() prefers it to the object, and writePage() updates both. The objects' signals are
 * connected with m_context as receiver, which lets them be cut off together. A switch of canvas,
 * connection or object name detaches the old one first.
 */
#include "SharedDataMgrBase.h"

#include "MarkupLog.h"
#include "Whiteboard.h"
#include "events/MarkupEvent.h"
#include "events/ShapeEvent.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"
#include "shell/services/DateUtils.h"

namespace markup {

// Events dispatched during construction find no listener, since none can be added before the
// constructor has ended.
SharedDataMgrBase::SharedDataMgrBase(Whiteboard *canvas, rtmp::Connection *connection, const QString &objectName,
                                     bool logChanges, double startPage)
    : m_canvas(canvas), m_connection(connection), m_currentPage(startPage), m_objectName(objectName),
      m_logChanges(logChanges), m_context(std::make_unique<QObject>())
{
    // Page records are read back only as "whiteboard.data.SharedPageData"
    // (SharedPageData::fromValue); no other class name maps to anything.
    setSharedObjectConnection();
    setWhiteboardListeners();
}

SharedDataMgrBase::~SharedDataMgrBase()
{
    // The canvas listeners capture this, so they must be gone before the members are destroyed.
    removeWhiteboardListeners();
    closeObjects();
}

EventDispatcher::ListenerId SharedDataMgrBase::addEventListener(const QString &type, EventDispatcher::Listener listener,
                                                                bool capture, int priority, const QObject *context)
{
    return m_dispatcher.addEventListener(type, std::move(listener), capture, priority, context);
}

void SharedDataMgrBase::removeEventListener(const QString &type, EventDispatcher::ListenerId id, bool capture)
{
    m_dispatcher.removeEventListener(type, id, capture);
}

void SharedDataMgrBase::dispatchPlain(const QString &type)
{
    MarkupEvent e(type);
    m_dispatcher.dispatchEvent(e);
}

void SharedDataMgrBase::setWhiteboard(Whiteboard *canvas)
{
    // Going on with the same canvas would only remove its listeners and add them again.
    if (canvas == m_canvas)
        return;
    removeWhiteboardListeners();
    m_canvas = canvas;
    setWhiteboardListeners();
}

void SharedDataMgrBase::setNetConnection(rtmp::Connection *connection)
{
    if (connection == m_connection)
        return;
    closeObjects();
    // Makes the next sync count as the first one, which loads the new object's current page
    // instead of applying single changes.
    m_synchronised = false;
    m_connection = connection;
    setSharedObjectConnection();
}

void SharedDataMgrBase::setSharedObjectInstance(const QString &name)
{
    if (name == m_objectName)
        return;
    removeSharedObjectListeners();
    closeObjects();
    m_synchronised = false;
    m_objectName = name;
    setSharedObjectConnection();
}

void SharedDataMgrBase::setWhiteboardListeners()
{
    if (!m_canvas) {
        dispatchPlain(WHITEBOARD_NULL);
        return;
    }
    // Listener ids belong to the canvas that issued them, so that canvas is remembered for removal
    // separately from m_canvas.
    m_listenedCanvas = m_canvas;
    auto shapeIds = [](MarkupEvent &e) {
        // An event of this type that isn't a ShapeEvent gives an empty id instead of a bad cast.
        auto *se = dynamic_cast<ShapeEvent *>(&e);
        return se ? se->shapeID() : QString();
    };
    m_canvasListeners = {
        {ShapeEvent::SHAPE_PROPS_CHANGED,
         m_canvas->addEventListener(ShapeEvent::SHAPE_PROPS_CHANGED,
                                    [this, shapeIds](MarkupEvent &e) { shapePropsChangeEventHandler(shapeIds(e)); })},
        {ShapeEvent::SHAPE_INDEX_CHANGED,
         m_canvas->addEventListener(ShapeEvent::SHAPE_INDEX_CHANGED,
                                    [this](MarkupEvent &) { shapeIndexChangeEventHandler(); })},
        {ShapeEvent::SHAPE_DELETED,
         m_canvas->addEventListener(ShapeEvent::SHAPE_DELETED,
                                    [this, shapeIds](MarkupEvent &e) { shapeDeletedEventHandler(shapeIds(e)); })},
        {Whiteboard::BACKGROUND_ADDED,
         m_canvas->addEventListener(Whiteboard::BACKGROUND_ADDED, [this](MarkupEvent &) { onBackgroundImageLoad(); })},
        {Whiteboard::BACKGROUND_ROTATED,
         m_canvas->addEventListener(Whiteboard::BACKGROUND_ROTATED, [this](MarkupEvent &) { onBackgroundRotated(); })},
    };
}

void SharedDataMgrBase::removeWhiteboardListeners()
{
    if (m_listenedCanvas)
        for (const auto &[type, id] : std::as_const(m_canvasListeners))
            m_listenedCanvas->removeEventListener(type, id);
    m_canvasListeners.clear();
    m_listenedCanvas = nullptr;
}

void SharedDataMgrBase::setSharedObjectConnection()
{
    // Without a live connection no object is made, and nothing here tries again; a later call has
    // to do it.
    if (!m_connection || !m_connection->isConnected()) {
        dispatchPlain(NETCONNECTION_DISCONNECTED);
        return;
    }
    m_closed = false;
    // Cached records belong to the previous object and would otherwise hide the new one's pages.
    m_pages.clear();
    m_data = new rtmp::SharedObject(m_objectName, true, m_context.get());
    m_data->setMaxSlots(MAX_OBJECT_SLOTS);
    // Connected before the object joins the connection, so that its first sync is not missed.
    QObject::connect(m_data, &rtmp::SharedObject::sync, m_context.get(),
                     [this](const QList<rtmp::SyncChange> &c) { syncWhiteboardSharedObjectData(c); });
    m_data->connect(m_connection);
    if (m_logChanges) {
        m_log = new rtmp::SharedObject(m_objectName + QStringLiteral("_log"), false, m_context.get());
        QObject::connect(m_log, &rtmp::SharedObject::sync, m_context.get(),
                         [this](const QList<rtmp::SyncChange> &c) { syncWhiteboardLogData(c); });
        m_log->connect(m_connection);
    }
}

// Uses an object that the caller keeps: m_attached stops closeObjects() from closing or deleting
// it. Its sync signal is not connected here. `so` is used at once and must not be null. The flag
// is set last because closeObjects() clears it.
void SharedDataMgrBase::attachDataObject(rtmp::SharedObject *so)
{
    closeObjects();
    m_pages.clear();
    m_synchronised = false;
    m_closed = false;
    m_data = so;
    m_data->setMaxSlots(MAX_OBJECT_SLOTS);
    m_attached = true;
}

void SharedDataMgrBase::removeSharedObjectListeners()
{
    if (m_data)
        QObject::disconnect(m_data, nullptr, m_context.get(), nullptr);
    if (m_log)
        QObject::disconnect(m_log, nullptr, m_context.get(), nullptr);
}

void SharedDataMgrBase::closeObjects()
{
    // Addresses of the members are walked, so that each pointer can be nulled in place.
    for (rtmp::SharedObject **so : {&m_data, &m_log}) {
        if (!*so)
            continue;
        QObject::disconnect(*so, nullptr, m_context.get(), nullptr);
        // Deletion is deferred because this can run inside the object's own sync signal, when a
        // listener switches the connection or the name.
        if (!(m_attached && *so == m_data)) {
            (*so)->close();
            (*so)->deleteLater();
        }
        *so = nullptr;
    }
    m_attached = false;
}

// m_closed makes the sync and write paths return early until setSharedObjectConnection() or
// attachDataObject() clears it. With removeCanvasListeners false, canvas events still arrive.
void SharedDataMgrBase::disconnectSharedObj(bool removeCanvasListeners)
{
    removeSharedObjectListeners();
    closeObjects();
    m_closed = true;
    if (removeCanvasListeners)
        removeWhiteboardListeners();
}

QString SharedDataMgrBase::changeLog() const
{
    if (!m_logChanges || !m_log)
        return {};
    return m_log->property(LOG_SLOT).toString();
}

// The whole log is one text in one slot, so adding an entry rewrites all of it. The entry is also
// kept in m_unloggedEntries, from which a rejected write can be repeated.
void SharedDataMgrBase::logItem(const QString &action)
{
    if (!m_logChanges || !m_log)
        return;
    if (m_logTimeMask.isEmpty())
        m_logTimeMask = MarkupLog::DEFAULT_TIME_MASK;
    const QString entry = MarkupLog::entry(shell::DateUtils::now(), m_logTimeMask, action, m_logUserName);
    m_unloggedEntries.append(entry);
    m_log->setProperty(LOG_SLOT, m_log->property(LOG_SLOT).toString() + entry);
}

void SharedDataMgrBase::syncWhiteboardLogData(const QList<rtmp::SyncChange> &changes)
{
    for (const rtmp::SyncChange &c : changes) {
        if (c.name != LOG_SLOT)
            continue;
        if (c.code == rtmp::SyncChange::Code::Success) {
            // If the log was A, we wrote AB and another writer won with AC, this writes ACB. The
            // entries stay in the list, as this write may be rejected too.
            m_unloggedEntries.clear();
        } else if (c.code == rtmp::SyncChange::Code::Reject && !m_unloggedEntries.isEmpty() && m_log) {
            // Another writer's log won: our entries go after it.
            m_log->setProperty(LOG_SLOT, m_log->property(LOG_SLOT).toString() + m_unloggedEntries.join(QString()));
        }
    }
    // Sent once for a sync, however many changes it held.
    if (!changes.isEmpty())
        dispatchPlain(LOG_UPDATED);
}

// The hyphen test comes from shape ids: a shape whose id happens to contain "page_" must not pass
// for a page.
bool SharedDataMgrBase::isPageSlot(const QString &name) const
{
    return !name.contains(QLatin1Char('-')) && name.contains(QLatin1String("page_"));
}

int SharedDataMgrBase::totalPages() const
{
    if (!m_data)
        return 0;
    int n = 0;
    for (const QString &k : m_data->data().keys())
        if (k.contains(QLatin1String("page_")))
            ++n;
    // Adds pages known only to the cache, without counting one twice: pages 1 and 2 in the object
    // and 2 and 3 in the cache make 3.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (!m_data->data().contains(it.key()))
            ++n;
    return n;
}

// The cached copy wins over the object's, so code that takes in a remote change must remove the
// cache entry first.
std::optional<SharedPageData> SharedDataMgrBase::pageRecord(double n) const
{
    const QString slot = SharedPageData::slotName(n);
    if (auto it = m_pages.constFind(slot); it != m_pages.constEnd())
        return *it;
    if (!m_data)
        return std::nullopt;
    return SharedPageData::fromValue(m_data->property(slot));
}

// Fills the cache from the object, or with a blank record, and returns a reference into m_pages.
// Changes made through it stay local until the page is written, and it is valid only as long as
// the entry stays in place.
SharedPageData &SharedDataMgrBase::currentRecord()
{
    const QString slot = SharedPageData::slotName(m_currentPage);
    auto it = m_pages.find(slot);
    if (it == m_pages.end())
        it = m_pages.insert(slot, pageRecord(m_currentPage).value_or(SharedPageData(m_currentPage)));
    return *it;
}

// Hands out a copy, so a caller's changes don't touch the cache.
SharedPageData SharedDataMgrBase::currentPageData() { return currentRecord(); }

void SharedDataMgrBase::writePage(const SharedPageData &record)
{
    // The cache is updated even while closed or without an object; the record is then simply not
    // sent.
    m_pages.insert(record.id(), record);
    if (m_data && !m_closed)
        m_data->setProperty(record.id(), record.toValue());
}

void SharedDataMgrBase::commitCurrentPageData() { writePage(currentRecord()); }

void SharedDataMgrBase::createNewPageData(double page, const QString &url, double width, double height,
                                          const std::optional<QStringList> &shapes)
{
    std::optional<SharedPageData> existing = pageRecord(page);
    if (!existing) {
        writePage(SharedPageData(page, url, width, height, shapes.value_or(QStringList())));
        return;
    }
    SharedPageData r = *existing;
    r.backgroundURL = url;
    // A new image of the same size keeps the rotation, while going from 800 by 600 to 1024 by 768
    // sets it back to 0.
    if (r.backgroundWidth != width || r.backgroundHeight != height) {
        r.backgroundWidth = width;
        r.backgroundHeight = height;
        r.backgroundRotation = 0;
    }
    // No list keeps the page's shapes, whereas an empty list removes them all from the record.
    if (shapes)
        r.shapeIDs = *shapes;
    writePage(r);
}

void SharedDataMgrBase::createMultiplePages(const QVariantList &pages)
{
    for (int i = 0; i < pages.size(); ++i) {
        const QVariantMap d = pages[i].toMap();
        // An entry without a number takes its place in the list, counted from 1, so the first one
        // becomes page 1.
        const double n = d.contains(QStringLiteral("pageNumber")) ? d.value(QStringLiteral("pageNumber")).toDouble() : i + 1;
        std::optional<QStringList> shapes;
        if (d.contains(QStringLiteral("shapes")))
            shapes = d.value(QStringLiteral("shapes")).toStringList();
        createNewPageData(n, d.value(QStringLiteral("background")).toString(),
                          d.value(QStringLiteral("backgroundWidth")).toDouble(),
                          d.value(QStringLiteral("backgroundHeight")).toDouble(), shapes);
    }
}

void SharedDataMgrBase::updatePageNumber(double page)
{
    page = std::trunc(page);
    // Written as a negated comparison so that NaN is refused too; page < 1 would let it through.
    if (!(page >= 1) || page > MAX_PAGE_NUMBER || !m_data || m_closed)
        return;
    // The page's record is written before the current page number, so that it exists by the time
    // anyone turns to it.
    if (!pageRecord(page)) {
        if (m_copyBackground && m_canvas)
            createNewPageData(page, m_canvas->backgroundImageURL(), m_canvas->backgroundImageWidth(),
                              m_canvas->backgroundImageHeight());
        else
            createNewPageData(page);
    }
    // m_currentPage is not changed here; that happens in handlePageChange(), once the object
    // reports this slot in a sync.
    m_data->setProperty(CURRENT_PAGE, page);
}

// Turns the page for this client alone, as CURRENT_PAGE is not written. A fraction such as 2.5 is
// refused, not cut to 2 as in updatePageNumber().
void SharedDataMgrBase::loadPageLocally(double page)
{
    if (page >= 1 && page <= totalPages() && page == std::trunc(page))
        handlePageChange(page);
}

} // namespace markup
