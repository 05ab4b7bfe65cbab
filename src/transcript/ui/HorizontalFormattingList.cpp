/*
 * Keeps three checkable buttons in step with one chosen format and an open flag. Button clicks all
 * arrive in tap, which either unfolds the list or folds it onto the tapped format, and reports
 * each step by signal.
 */
#include "HorizontalFormattingList.h"

#include <QHBoxLayout>
#include <QToolButton>

HorizontalFormattingList::HorizontalFormattingList(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto make = [this, row](const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name + QStringLiteral("_btn"));
        b->setText(name);
        b->setCheckable(true);
        b->setMinimumHeight(40);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, name] { tap(name); });
        return b;
    };
    Times_btn = make(TIMES);
    Numbers_btn = make(NUMBERS);
    None_btn = make(NONE);
    // Runs after all three pointers are set, because button() reads them.
    for (QToolButton *b : {Times_btn, Numbers_btn, None_btn}) {
        b->setVisible(b == button(m_format));
        b->setChecked(b == button(m_format));
    }
}

QToolButton *HorizontalFormattingList::button(const QString &format) const
{
    if (format == NUMBERS) {
        return Numbers_btn;
    }
    if (format == NONE) {
        return None_btn;
    }
    // Any unknown format falls back to the Times button.
    return Times_btn;
}

void HorizontalFormattingList::tap(const QString &format)
{
    if (format == m_format && !m_open) {
        m_open = true;
        for (QToolButton *b : {Times_btn, Numbers_btn, None_btn}) {
            b->setVisible(true);
        }
        // The click has already toggled this checkable button off, so it is checked again.
        button(format)->setChecked(true);
        emit listOpened(m_format);
        return;
    }
    m_open = false;
    for (QToolButton *b : {Times_btn, Numbers_btn, None_btn}) {
        b->setChecked(false);
        b->setVisible(false);
    }
    // Sent while m_format still holds the previous choice: going from Times to Numbers emits
    // listClosed with Times, then formatChanged with Numbers. Choosing the current format again
    // emits both as well.
    emit listClosed(m_format);
    QToolButton *chosen = button(format);
    chosen->setVisible(true);
    chosen->setChecked(true);
    m_format = format;
    emit formatChanged(m_format);
}
