// The live exhibit panel's page list, page changes and zoom.
#include "Exhibits.h"

#include "StageView.h"
#include "display/Container.h"
#include "ui/Callout.h"
#include "ui/SpinnerList.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

void Exhibits::pageChanged()
{
    wboardScroller_sr->horizontalScrollBar()->setValue(0);
    wboardScroller_sr->verticalScrollBar()->setValue(0);
    lbl_PageError->hide();
    // Without a data manager the button shows page 1.
    const int page = m_data ? int(m_data->currentPageNumber()) : 1;
    page_btn->setText(QStringLiteral("Page ") + QString::number(page));
    if (sp_Pages) {
        // Following the page is no choice of the user's.
        const QSignalBlocker quiet(sp_Pages.data());
        // Indexes start at 0 and pages at 1, so page 3 selects index 2. Unblocked, the change
        // would reach pageChosen and ask for the page again.
        sp_Pages->setSelectedIndex(page - 1);
    }
}

void Exhibits::togglePageList()
{
    if (co_Pages) {
        closePageList();
        return;
    }
    // The page count as an unsigned whole number; none when absent or 0.
    const amf::Value &given = o_FileDetails[u"XF_Pages"];
    // The count may be a number or text: " 12 " gives 12 and 12.7 is cut to 12. Unreadable text,
    // NaN and counts above 100000 give an empty list.
    const double count = given.isString() ? given.toString().trimmed().toDouble() : given.toDouble();
    const int pages = count >= 1 && count <= 100000 ? int(count) : 0;
    QStringList items;
    for (int i = 1; i <= pages; ++i)
        items << QString::number(i);
    co_Pages = new ui::Callout;
    co_Pages->setObjectName(QStringLiteral("co_Pages"));
    sp_Pages = new ui::SpinnerList;
    sp_Pages->setObjectName(QStringLiteral("sp_Pages"));
    sp_Pages->setFixedWidth(115);
    sp_Pages->setItems(items);
    // The current page is selected before the signal is connected, so opening the list does not
    // trigger a page jump.
    if (m_data && !items.isEmpty())
        sp_Pages->setSelectedIndex(int(m_data->currentPageNumber()) - 1);
    connect(sp_Pages, &ui::SpinnerList::selectedIndexChanged, this, &Exhibits::pageChosen);
    // The list is captured by value because closePageList clears sp_Pages before it closes the
    // callout. Disconnecting keeps a closed list from still choosing pages.
    connect(co_Pages, &ui::Popup::closed, this, [this, list = sp_Pages] {
        if (list)
            list->disconnect(this);
    });
    co_Pages->setContent(sp_Pages);
    co_Pages->setVerticalPosition(ui::CalloutPosition::After);
    co_Pages->open(page_btn, false);
}

void Exhibits::closePageList()
{
    if (!co_Pages)
        return;
    // Both members are cleared before close, so a nested call during closing finds no list and
    // returns at once.
    ui::Callout *co = co_Pages;
    co_Pages = nullptr;
    sp_Pages = nullptr;
    if (co->isOpen())
        co->close(false);
}

void Exhibits::pageChosen(int index)
{
    // A negative index means no selection and is ignored.
    if (m_data && index >= 0)
        m_data->jumpToPage(index + 1);
}

void Exhibits::pinch(double scaleX, double scaleY)
{
    if (!b_Scrolling)
        return;
    // Both axes get the mean factor, and each result is then limited: scale 3 with factor 2 gives
    // 6 and is held at 4.
    const double factor = (scaleX + scaleY) / 2;
    const auto clamp = [](double v) { return std::max(kMinScale, std::min(kMaxScale, v)); };
    whiteboardArea_ca->setScale(clamp(whiteboardArea_ca->scaleX() * factor), clamp(whiteboardArea_ca->scaleY() * factor));
    fitArea();
}
