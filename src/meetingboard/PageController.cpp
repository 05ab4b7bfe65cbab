/*
 * Forwards page requests to the connection and turns page events dispatched on this object into Qt
 * signals. It keeps no page state of its own: the getters ask the connection each time, so bound
 * properties are refreshed by the signals. Printing is the exception, as it works on the board's
 * scene directly.
 */
#include "PageController.h"

#include "ConnectionManager.h"
#include "IPagePrinter.h"
#include "RuntimeLayer.h"
#include "StageManager.h"
#include "WhiteboardManager.h"

#include <algorithm>

namespace meetingboard {

PageController::PageController(WhiteboardManager *board, ConnectionManager *connection, QObject *parent)
    : BoardEventDispatcher(parent), m_board(board), m_connection(connection)
{
    addEventListener(PageEvent::PAGE_CHANGE, this, [this](const BoardEvent &) { emit pageChange(); });
    addEventListener(PageEvent::PAGE_COUNT_CHANGE, this, [this](const BoardEvent &) { emit pageCountChange(); });
    addEventListener(PageEvent::PAGE_SETTINGS, this, [this](const BoardEvent &) { emit pageSettingsChange(); });
}

int PageController::selectedPage() const { return m_connection->getSelectedPage(); }
int PageController::pageCount() const { return m_connection->getPagesLength(); }
void PageController::setSelectedPage(int index) { m_connection->setSelectedPage(std::max(index, 0)); }
void PageController::createPage(const Value &settings) { m_connection->createPage(settings); }
void PageController::clearPage() { m_connection->clear(); }
void PageController::clearPageAt(int index) { m_connection->clearPageAt(index); }
void PageController::removeAllPages() { m_connection->clearPages(); }
void PageController::globalUndo() { m_connection->globalUndo(); }
void PageController::globalRedo() { m_connection->globalRedo(); }

void PageController::setPageSetting(int index, const QString &name, const Value &value)
{
    m_connection->setPageSetting(index, name, value);
}

void PageController::setCurrentPageSetting(const QString &name, const Value &value)
{
    m_connection->setPageSetting(-1, name, value);
}

Value PageController::getPageSettings(int index) const
{
    return m_connection->getPageSettings(index);
}

Value PageController::getPageSetting(int index, const QString &name) const
{
    // An absent record gives a missing value instead of being asked for a field.
    const Value record = getPageSettings(index);
    return value::absent(record) ? Value() : record.get(name);
}

bool PageController::printPage(IPagePrinter &printer)
{
    QGraphicsItem *editors = m_board->stageManager().editorArea();
    // The editors belong to the scene being printed, so they are hidden for the job. Their earlier
    // visibility is put back whether or not printing succeeded.
    const bool editorsShown = editors->isVisible();
    editors->setVisible(false);
    const QRectF content = m_board->runtime()->contentRect();
    // The page starts at the origin, not at the content's corner, so margins to the left and above
    // are kept: content from (100, 50) to (400, 300) prints as 400 by 300. An empty board still
    // gives a 1 by 1 page.
    const QRectF area(0, 0, std::max(content.right(), 1.0), std::max(content.bottom(), 1.0));
    const bool ok = printer.printPage(m_board->scene(), area);
    editors->setVisible(editorsShown);
    return ok;
}

} // namespace meetingboard
