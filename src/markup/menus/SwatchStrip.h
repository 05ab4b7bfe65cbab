#pragma once
// What the colour and thickness pickers share: a strip that shows one
// swatch for its current value (collapsed) and, after a tap on it, its
// entries in a row (expanded); a tap on an entry collapses the strip and
// makes that entry the value, announced even when it was the value already.
#include <QToolButton>
#include <QWidget>

namespace markup {

class SwatchStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 80;

    bool isExpanded() const;
    // The collapsed view's one swatch, and the entries of the expanded view.
    QToolButton *currentSwatch() const { return m_current; }
    QList<QToolButton *> entryButtons() const { return m_entries; }

protected:
    // `currentName`/`entriesName`: the object names of the two views.
    SwatchStrip(const QList<qint64> &entries, const QString &currentName, const QString &entriesName,
                QWidget *parent);
    virtual QIcon iconFor(qint64 value) const = 0;
    virtual qint64 currentValue() const = 0;
    // Stores the entry the user picked and announces it.
    virtual void pick(qint64 value) = 0;
    // The current swatch follows the value.
    void refresh();

private:
    void setExpanded(bool on);

    QToolButton *m_current;
    QWidget *m_row;
    QList<QToolButton *> m_entries;
};

} // namespace markup
