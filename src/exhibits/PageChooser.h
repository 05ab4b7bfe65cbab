#pragma once
// The page chooser of the exhibit preview and the saved-exhibit viewer: a
// pop-over on the page button holding a spinner list 115 pixels wide of
// "1" to the page count, on the current page. Each new selection calls
// `chosen` with its page number until the pop-over closes.
#include <QPointer>
#include <functional>

class QObject;
class QWidget;

namespace ui {
class Callout;
class SpinnerList;
}

class PageChooser {
public:
    static ui::Callout *open(QWidget *anchor, int pages, int current, QObject *context, std::function<void(int)> chosen);
    static ui::SpinnerList *spinnerOf(ui::Callout *chooser);
    // Closes and forgets the chooser held in `chooser`.
    static void close(QPointer<ui::Callout> &chooser);
};
