/*
 * Swaps between one button for the current value and a row of entry buttons, and leaves the value
 * itself to the subclass through virtual functions. A tap on an entry collapses the strip, lets
 * pick store the value and only then redraws the current swatch from it. The constructor sets no
 * icons, since iconFor is still pure virtual there, so they appear with the first refresh after
 * construction.
 */
#include "SwatchStrip.h"

#include <QHBoxLayout>

namespace markup {

SwatchStrip::SwatchStrip(const QList<qint64> &entries, const QString &currentName, const QString &entriesName,
                         QWidget *parent)
    : QWidget(parent), m_current(new QToolButton(this)), m_row(new QWidget(this))
{
    setFixedHeight(HEIGHT);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_current->setObjectName(currentName);
    m_current->setIconSize(QSize(40, 40));
    m_current->setFixedSize(56, 56);
    m_row->setObjectName(entriesName);
    layout->addWidget(m_current);
    layout->addWidget(m_row);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const qint64 v : entries) {
        auto *b = new QToolButton(m_row);
        // Kept on the button so that refresh can draw its icon later without the list of values.
        b->setProperty("entry", v);
        b->setIconSize(QSize(40, 40));
        b->setFixedSize(56, 56);
        row->addWidget(b);
        m_entries << b;
        connect(b, &QToolButton::clicked, this, [this, v] {
            setExpanded(false);
            pick(v);
            refresh();
        });
    }
    connect(m_current, &QToolButton::clicked, this, [this] { setExpanded(true); });
    // Hidden widgets leave the layout, so the collapsed strip is one swatch wide.
    m_row->hide();
}

// isHidden reads the row's own flag, so the answer holds even while the whole strip is not on
// screen.
bool SwatchStrip::isExpanded() const { return !m_row->isHidden(); }

void SwatchStrip::setExpanded(bool on)
{
    m_current->setHidden(on);
    m_row->setHidden(!on);
}

void SwatchStrip::refresh()
{
    m_current->setIcon(iconFor(currentValue()));
    // The entries' icons are made while the first button has none, and that button stands for the
    // whole row; value(0) yields null for an empty list.
    if (m_entries.value(0) && m_entries[0]->icon().isNull())
        for (QToolButton *b : std::as_const(m_entries))
            b->setIcon(iconFor(b->property("entry").toLongLong()));
}

} // namespace markup
