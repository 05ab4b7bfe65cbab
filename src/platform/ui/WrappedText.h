#pragma once
// A word-wrapped label placed with an alignment in a layout is given its
// one-line size hint, not the height its wrapped text needs, and is clipped.
// Given a fixed width its height is known: the label keeps the whole text.
#include <QLabel>

namespace ui {

inline void fixWrappedWidth(QLabel *label, int width)
{
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

} // namespace ui
