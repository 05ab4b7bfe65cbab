/*
 * Connects the live panel's canvas and data interfaces to the markup library. LiveMarkupFactory
 * builds a WhiteboardCanvas around a board, then passes that board to a SharedMarkupData, whose
 * manager works on it over the given connection. Both wrappers turn library events into plain
 * callbacks without arguments and remember the listener ids, because removal needs the id as well
 * as the event type. Each also detaches its listeners in its destructor, so an explicit earlier
 * teardown is optional.
 */
#include "WhiteboardCanvas.h"

#include "AppSharedDataMgr.h"
#include "events/MarkupEvent.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/FileStorageTls.h"

WhiteboardCanvas::WhiteboardCanvas(markup::Stage *stage, std::shared_ptr<markup::DisplayObject> area)
    : m_board(stage, std::move(area), true)
{
}

// The call runs while m_board still exists, since members are destroyed after the destructor body.
WhiteboardCanvas::~WhiteboardCanvas() { removeInternalListeners(); }

void WhiteboardCanvas::setResizeNodes(int width, int height, int thickness)
{
    m_board.setResizeNodeWidth(width);
    m_board.setResizeNodeHeight(height);
    m_board.setResizeNodeThickness(thickness);
}

void WhiteboardCanvas::listen(const QString &type, std::function<void()> handler)
{
    // The event object is dropped, so a handler that needs details has to ask the canvas for them.
    // The id is stored with its type for removeInternalListeners().
    m_listeners.append({type, m_board.addEventListener(type, [handler](markup::MarkupEvent &) { handler(); })});
}

void WhiteboardCanvas::removeInternalListeners()
{
    for (const auto &[type, id] : std::as_const(m_listeners))
        m_board.removeEventListener(type, id);
    // Emptying the list keeps a later call, such as the destructor's, from removing the same ids
    // again.
    m_listeners.clear();
    m_board.removeInternalListeners();
}

namespace {

// Page images are fetched through the app's host route, like every other
// file-storage address of the exhibit screens.
class RoutedDataMgr : public markup::AppSharedDataMgr {
public:
    using AppSharedDataMgr::AppSharedDataMgr;

protected:
    void handleBackgroundImageChange(const QString &url) override
    {
        // An empty address is passed on unrouted, so the base class still receives it as empty.
        AppSharedDataMgr::handleBackgroundImageChange(url.isEmpty() ? url : ExhibitBrowser::routed(url));
    }
};

class SharedMarkupData : public LiveMarkupData {
public:
    SharedMarkupData(markup::Whiteboard *board, rtmp::Connection *connection, const QString &name, const QString &dataServer)
        : m_mgr(board, connection, name, dataServer, true, 1)
    {
        m_mgr.setTlsConfiguration(FileStorageTls::configuration());
    }
    ~SharedMarkupData() override { disconnectSharedObj(); }
    double currentPageNumber() const override { return m_mgr.currentPageNumber(); }
    void jumpToPage(double page) override { m_mgr.jumpToPage(page); }
    void setLog(const QString &userName, const QString &timeMask) override
    {
        m_mgr.setLogUserName(userName);
        m_mgr.setLogTimeMask(timeMask);
    }
    void listenPageChanged(std::function<void()> handler) override
    {
        // One id is kept for this event, so register at most one handler before disconnecting. The
        // image handler below follows the same rule.
        m_pageListener = m_mgr.addEventListener(markup::SharedDataMgrBase::PAGE_NUMBER_CHANGED,
                                                [handler](markup::MarkupEvent &) { handler(); });
    }
    void listenImageFailed(std::function<void()> handler) override
    {
        m_imageListener = m_mgr.addEventListener(markup::SharedDataMgrBase::BACKGROUND_LOAD_ERROR,
                                                 [handler](markup::MarkupEvent &) { handler(); });
    }
    void disconnectSharedObj() override
    {
        if (m_disconnected)
            return;
        // The flag makes teardown run once, whether it starts from the caller or from the
        // destructor. It is set before the manager is called, so a nested call returns at once.
        m_disconnected = true;
        m_mgr.disconnectSharedObj();
        if (m_pageListener)
            m_mgr.removeEventListener(markup::SharedDataMgrBase::PAGE_NUMBER_CHANGED, *m_pageListener);
        if (m_imageListener)
            m_mgr.removeEventListener(markup::SharedDataMgrBase::BACKGROUND_LOAD_ERROR, *m_imageListener);
        m_pageListener.reset();
        m_imageListener.reset();
    }
    QString getHTMLOutput() override { return m_mgr.getHTMLOutput(); }

private:
    RoutedDataMgr m_mgr;
    std::optional<markup::EventDispatcher::ListenerId> m_pageListener, m_imageListener;
    bool m_disconnected = false;
};

} // namespace

LiveMarkupFactory LiveMarkupFactory::standard()
{
    LiveMarkupFactory f;
    f.canvas = [](markup::Stage *stage, std::shared_ptr<markup::DisplayObject> area) -> std::unique_ptr<LiveCanvas> {
        return std::make_unique<WhiteboardCanvas>(stage, std::move(area));
    };
    f.data = [](LiveCanvas *canvas, rtmp::Connection *connection, const QString &name,
                const QString &dataServer) -> std::unique_ptr<LiveMarkupData> {
        // The board is reachable only through the concrete class. Another LiveCanvas
        // implementation, or a null canvas, gives a null board here.
        auto *wb = dynamic_cast<WhiteboardCanvas *>(canvas);
        return std::make_unique<SharedMarkupData>(wb ? &wb->board() : nullptr, connection, name, dataServer);
    };
    return f;
}

LiveMarkupFactory &LiveMarkupFactory::current()
{
    // Built on the first call and shared afterwards. The reference is mutable, so assigning to it
    // changes what later callers get.
    static LiveMarkupFactory f = standard();
    return f;
}
