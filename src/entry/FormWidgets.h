#pragma once
// Widgets the entry forms share: a label that shows server and user texts as
// plain text, a hidden Back button that pops its screen, and the vertical
// scroller a long form sits in.
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace ui {
class View;
}

namespace entry::forms {

// Word-wrapped, plain text only.
QLabel *plainLabel(const QString &name, QWidget *parent, const QString &text = {});
// "btn_Back", hidden until the screen hosts it in the action bar.
QPushButton *backButton(ui::View *screen);
// A frameless scroller that scrolls vertically only and resizes its content.
QScrollArea *scroller(QWidget *parent);

} // namespace entry::forms
