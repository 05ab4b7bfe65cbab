/*
 * Fills a spinner list with page numbers, opens it in a pop-over and translates between page
 * numbers from 1 and list indexes from 0.
 */
#include "PageChooser.h"

#include "ui/Callout.h"
#include "ui/SpinnerList.h"

ui::Callout *PageChooser::open(QWidget *anchor, int pages, int current, QObject *context, std::function<void(int)> chosen)
{
    auto *callout = new ui::Callout;
    auto *spinner = new ui::SpinnerList;
    spinner->setObjectName(QStringLiteral("sp_Pages"));
    spinner->setFixedWidth(115);
    QStringList items;
    for (int n = 1; n <= pages; ++n)
        items << QString::number(n);
    spinner->setItems(items);
    // Set before the signal is connected, so the initial page is not reported as a choice.
    spinner->setSelectedIndex(current - 1);
    callout->setContent(spinner);
    // The connection ends with context, so chosen is not called after that object is destroyed.
    QObject::connect(spinner, &ui::SpinnerList::selectedIndexChanged, context, [chosen](int index) {
        if (index >= 0)
            chosen(index + 1);
    });
    callout->open(anchor, false);
    return callout;
}

ui::SpinnerList *PageChooser::spinnerOf(ui::Callout *chooser)
{
    return chooser ? qobject_cast<ui::SpinnerList *>(chooser->content()) : nullptr;
}

void PageChooser::close(QPointer<ui::Callout> &chooser)
{
    if (ui::Callout *c = chooser) {
        // Cleared before closing, so code run by close() already finds no chooser.
        chooser = nullptr;
        c->close(false);
    }
}
