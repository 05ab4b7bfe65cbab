#pragma once
// The board's page interface: the current page and the page count (bound to
// the page events that the sync layer announces here), page settings, page
// creation and clearing, board-wide undo and redo, and printing the current
// page through a print interface. Every request goes through the sync layer,
// which sends nothing while the board is not connected.
#include "BoardEventDispatcher.h"
#include "BoardValue.h"

namespace meetingboard {

class ConnectionManager;
class IPagePrinter;
class WhiteboardManager;

class PageController : public BoardEventDispatcher {
    Q_OBJECT
    Q_PROPERTY(int selectedPage READ selectedPage WRITE setSelectedPage NOTIFY pageChange)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChange)
public:
    PageController(WhiteboardManager *board, ConnectionManager *connection, QObject *parent = nullptr);

    // -1 while there is none.
    int selectedPage() const;
    // "s"; an index below 0 is sent as 0.
    void setSelectedPage(int index);
    // 0 until the page list has arrived.
    int pageCount() const;
    // "cnp" with the settings record (none when left out).
    void createPage(const Value &settings = Value());
    void clearPage();
    void clearPageAt(int index);
    void removeAllPages();
    void setPageSetting(int index, const QString &name, const Value &value);
    // "sps" with page -1: the server's current page.
    void setCurrentPageSetting(const QString &name, const Value &value);
    Value getPageSettings(int index) const;
    Value getPageSetting(int index, const QString &name) const;
    Value getCurrentPageSettings() const { return getPageSettings(selectedPage()); }
    Value pageSettings() const { return getCurrentPageSettings(); }
    Value getCurrentPageSetting(const QString &name) const { return getPageSetting(selectedPage(), name); }
    void globalUndo();
    void globalRedo();
    // The drawn shapes (not the editors, the preview or the marquee) as one
    // page; false when the job did not start (nothing is printed then).
    bool printPage(IPagePrinter &printer);

signals:
    void pageChange();
    void pageCountChange();
    void pageSettingsChange();

private:
    WhiteboardManager *m_board;
    ConnectionManager *m_connection;
};

} // namespace meetingboard
