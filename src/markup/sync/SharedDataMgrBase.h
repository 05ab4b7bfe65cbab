#pragma once
// Keeps one markup canvas in step with an exhibit's markup data object (a
// persistent remote shared object on the meeting's media-server connection)
// and writes the canvas's changes into it; moves every viewer from page to
// page through the shared "currentPage"; keeps the change log in the
// companion object "<name>_log". Loading page images is left to the derived
// AppSharedDataMgr (handleBackgroundImageChange).
//
// SharedDataMgrBase.cpp       construction, properties, opening, the log, pages
// SharedDataMgrApply.cpp      applying what the object reports to the canvas
// SharedDataMgrLocal.cpp      writing what the canvas reports into the object
// SharedDataMgrExport.cpp     the marked-up exhibit document
#include "MarkupHtmlExport.h"
#include "SharedPageData.h"
#include "events/EventDispatcher.h"
#include "rtmp/Connection.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace rtmp {
class SharedObject;
struct SyncChange;
} // namespace rtmp

namespace markup {

class Whiteboard;

class SharedDataMgrBase {
public:
    static inline const QString WHITEBOARD_NULL = QStringLiteral("whiteboard_null");
    static inline const QString NETCONNECTION_DISCONNECTED = QStringLiteral("netconnection_disconnected");
    static inline const QString SHARED_OBJECT_CONNECTED = QStringLiteral("shared_object_connected");
    static inline const QString LOG_UPDATED = QStringLiteral("log_updated");
    static inline const QString PAGE_NUMBER_CHANGED = QStringLiteral("page_number_changed");
    static inline const QString PAGE_DATA_CHANGED = QStringLiteral("page_data_changed");
    static inline const QString SHAPE_DATA_CHANGED = QStringLiteral("shape_data_changed");
    static inline const QString BACKGROUND_LOAD_ERROR = QStringLiteral("background_load_error");

    static inline const QString CURRENT_PAGE = QStringLiteral("currentPage");
    static inline const QString LOG_SLOT = QStringLiteral("log");

    // Bounds on what a peer may make this client hold or apply.
    static constexpr int MAX_SHAPE_SLOTS = 5000;
    static constexpr int MAX_PAGE_NUMBER = 100000;
    // Slots of the data object kept from the server; shape records larger than this are not drawn.
    static constexpr int MAX_OBJECT_SLOTS = 12000;
    static constexpr qint64 MAX_SHAPE_RECORD_BYTES = 1024 * 1024;

    SharedDataMgrBase(Whiteboard *canvas, rtmp::Connection *connection, const QString &objectName,
                      bool logChanges = false, double startPage = 1);
    virtual ~SharedDataMgrBase();
    SharedDataMgrBase(const SharedDataMgrBase &) = delete;
    SharedDataMgrBase &operator=(const SharedDataMgrBase &) = delete;

    // Event dispatcher.
    EventDispatcher::ListenerId addEventListener(const QString &type, EventDispatcher::Listener listener,
                                                 bool capture = false, int priority = 0,
                                                 const QObject *context = nullptr);
    void removeEventListener(const QString &type, EventDispatcher::ListenerId id, bool capture = false);
    bool dispatchEvent(MarkupEvent &event) { return m_dispatcher.dispatchEvent(event); }
    bool hasEventListener(const QString &type) const { return m_dispatcher.hasEventListener(type); }
    bool willTrigger(const QString &type) const { return m_dispatcher.willTrigger(type); }

    // Properties.
    Whiteboard *whiteboard() const { return m_canvas; }
    void setWhiteboard(Whiteboard *canvas);
    rtmp::Connection *netConnection() const { return m_connection; }
    void setNetConnection(rtmp::Connection *connection);
    QString sharedObjectInstance() const { return m_objectName; }
    void setSharedObjectInstance(const QString &name);
    bool copyBackgroundImageToNewPages() const { return m_copyBackground; }
    void setCopyBackgroundImageToNewPages(bool on) { m_copyBackground = on; }
    QString logUserName() const { return m_logUserName; }
    void setLogUserName(const QString &name) { m_logUserName = name; }
    QString logTimeMask() const { return m_logTimeMask; }
    void setLogTimeMask(const QString &mask) { m_logTimeMask = mask; }
    QString changeLog() const;
    double currentPageNumber() const { return m_currentPage; }
    int totalPages() const;
    SharedPageData currentPageData();
    bool isSynchronised() const { return m_synchronised; }

    // Operations.
    void logItem(const QString &action);
    void disconnectSharedObj(bool removeCanvasListeners = true);
    void nextPage() { updatePageNumber(m_currentPage + 1); }
    void previousPage() { updatePageNumber(m_currentPage - 1); }
    void jumpToPage(double page) { updatePageNumber(page); }
    void loadPageLocally(double page);
    void createMultiplePages(const QVariantList &pages);
    // The marked-up exhibit document (canvas or SVG mode), from the data
    // object alone: all pages or the one shown; wholeDocument false leaves
    // out the document type and the html element (SharedDataMgrExport.cpp).
    virtual QString getHTMLOutput(bool currentPageOnly = false, bool wholeDocument = true, bool useCanvas = true);

    rtmp::SharedObject *dataObject() const { return m_data; }
    rtmp::SharedObject *logObject() const { return m_log; }
    // The page record of page n: this client's copy, or what the object holds.
    std::optional<SharedPageData> pageRecord(double n) const;

    // A harness's data object in place of one opened on a connection: not
    // connected, its local copy filled by the harness (not owned; it must
    // outlive the manager).
    void attachDataObject(rtmp::SharedObject *so);
    // What a sync notice of the data object hands over; public so that a
    // harness can feed the apply step directly.
    void syncWhiteboardSharedObjectData(const QList<rtmp::SyncChange> &changes);

protected:
    virtual void setWhiteboardListeners();
    virtual void removeWhiteboardListeners();
    virtual void setSharedObjectConnection();
    virtual void removeSharedObjectListeners();
    virtual void syncWhiteboardLogData(const QList<rtmp::SyncChange> &changes);
    virtual void handleSharedObjectChanges(const QString &code, const QString &name);
    virtual void handlePageChange(double page);
    virtual void handlePageDataChange(const SharedPageData &record);
    virtual void handleShapeChange(const QString &id);
    virtual void handleBackgroundImageChange(const QString &url);
    virtual void onBackgroundImageLoad();
    virtual void onBackgroundRotated();
    virtual void shapePropsChangeEventHandler(const QString &ids);
    virtual void shapeIndexChangeEventHandler();
    virtual void shapeDeletedEventHandler(const QString &ids);
    virtual void updateShapeIndices();
    virtual bool hasShapeChanged(const QString &id, const QVariantList &record) const;
    virtual QVariantMap getShapePropObjectFromArray(const QVariantList &record) const;
    virtual void updatePageNumber(double page);
    virtual void createNewPageData(double page, const QString &url = {}, double width = 0, double height = 0,
                                   const std::optional<QStringList> &shapes = std::nullopt);
    virtual void commitCurrentPageData();
    // The address a page image is exported under, or "" to leave it out;
    // the base knows no data server and leaves every image out.
    virtual QString exportImageAddress(const QString &stored) const;

    void dispatchPlain(const QString &type);
    // Writes a page record into the object and this client's copy.
    void writePage(const SharedPageData &record);
    // The current page's record, kept in this client's copy (put there when the object has none).
    SharedPageData &currentRecord();
    void closeObjects();

    Whiteboard *m_canvas = nullptr;
    QPointer<rtmp::Connection> m_connection;
    rtmp::SharedObject *m_data = nullptr;
    rtmp::SharedObject *m_log = nullptr;
    double m_currentPage = 1;
    QString m_objectName;
    bool m_logChanges = false;
    QString m_logUserName;
    QString m_logTimeMask;
    bool m_synchronised = false;
    bool m_copyBackground = false;
    bool m_closed = false;
    bool m_attached = false; // m_data is a harness's

private:
    void mergeOwnShapes(const QString &slot);
    void flushRemovedLog();
    bool isPageSlot(const QString &name) const;
    QList<double> pageNumbers() const;
    ExportPage exportPage(const SharedPageData &record, int number) const;

    EventDispatcher m_dispatcher;
    // Page records as this client last saw or changed them, by slot name.
    QHash<QString, SharedPageData> m_pages;
    // Shapes this client added and has not deleted: kept in their page's record.
    QSet<QString> m_ownShapes;
    // Log entries lost to a concurrent write, to be appended again.
    QStringList m_unloggedEntries;
    QString m_pendingLogText;
    bool m_removedLogQueued = false;
    QList<std::pair<QString, EventDispatcher::ListenerId>> m_canvasListeners;
    Whiteboard *m_listenedCanvas = nullptr;
    std::unique_ptr<QObject> m_context; // the receiver of the objects' signals
};

} // namespace markup
