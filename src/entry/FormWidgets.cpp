/*
 * Builds the small widgets the entry forms are put together from. Each becomes a child of the
 * widget passed in, so Qt deletes it with that widget.
 */
#include "FormWidgets.h"

#include "ui/View.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace entry::forms {

QLabel *plainLabel(const QString &name, QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // By default a QLabel guesses the format and would render markup found in a server text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QPushButton *backButton(ui::View *screen)
{
    auto *b = new QPushButton(QStringLiteral("Back"), screen);
    b->setObjectName(QStringLiteral("btn_Back"));
    b->hide();
    QObject::connect(b, &QPushButton::clicked, screen, [screen] {
        // Looked up at the click, as the screen may have no navigator.
        if (screen->navigator())
            screen->navigator()->popView();
    });
    return b;
}

QScrollArea *scroller(QWidget *parent)
{
    auto *s = new QScrollArea(parent);
    s->setObjectName(QStringLiteral("scroller"));
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return s;
}

} // namespace entry::forms
