/*
 * Builds one labelled editor per setting from a map of defaults and keeps the current values in
 * m_values, the record that both directions go through. An edit runs from a widget's signal to
 * change(), which stores the value and emits settingsChanged(). Values set from code are stored
 * first and then written out to the widgets by refresh(). m_refreshing is raised around refresh()
 * so that signals from widgets being filled do not come back as user edits. Keys kept for the
 * pop-over get their widgets when it is opened.
 */
#include "ToolMenu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
bool isColour(const QString &key) { return key.endsWith(QLatin1String("Color")); }
// Keeps the low 24 bits and pads to six digits, so 255 becomes 0000FF and fills the six places of
// the input mask.
QString colourText(const QVariant &v) { return QStringLiteral("%1").arg(v.toUInt() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }
} // namespace

ToolMenu::ToolMenu(const QString &tool, const QVariantMap &defaults, const QStringList &popoverKeys, QWidget *parent)
    : QWidget(parent), m_tool(tool), m_values(defaults), m_popoverKeys(popoverKeys)
{
    setObjectName(tool + QStringLiteral("Menu"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (popoverKeys.contains(it.key()))
            continue;
        row->addWidget(new QLabel(it.key(), this));
        row->addWidget(control(it.key(), this));
    }
    if (hasPopover()) {
        auto *more = new QPushButton(tool == QLatin1String("text") ? QStringLiteral("Font") : QStringLiteral("Stamp Text"), this);
        more->setObjectName(QStringLiteral("popover_btn"));
        connect(more, &QPushButton::clicked, this, &ToolMenu::togglePopover);
        row->addWidget(more);
    }
    row->addStretch(1);
}

QWidget *ToolMenu::control(const QString &key, QWidget *parent)
{
    const QVariant v = m_values.value(key);
    QWidget *w = nullptr;
    // The stored value's type picks the editor, but the colour test goes by key and comes before
    // the text test, so a colour held as text still gets the hex field.
    if (v.typeId() == QMetaType::Bool) {
        auto *box = new QCheckBox(parent);
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { change(key, on); });
        w = box;
    } else if (isColour(key)) {
        auto *edit = new QLineEdit(parent);
        edit->setInputMask(QStringLiteral("HHHHHH"));
        edit->setMaximumWidth(80);
        // The hex text is stored as a number: FF8000 becomes 16744448, which colourText() turns
        // back into the same digits.
        connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] { change(key, edit->text().toUInt(nullptr, 16)); });
        w = edit;
    } else if (v.typeId() == QMetaType::QString) {
        auto *edit = new QLineEdit(parent);
        connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] { change(key, edit->text()); });
        w = edit;
    } else {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, key.endsWith(QLatin1String("Alpha")) ? 100 : 200);
        connect(spin, &QSpinBox::valueChanged, this, [this, key](int n) { change(key, n); });
        w = spin;
    }
    w->setObjectName(key);
    m_controls.insert(key, w);
    // Filling a new spin box or check box can fire its change signal, so the flag must be up
    // before refresh().
    m_refreshing = true;
    refresh();
    m_refreshing = false;
    return w;
}

void ToolMenu::setSettings(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    m_refreshing = true;
    refresh();
    m_refreshing = false;
}

void ToolMenu::change(const QString &key, const QVariant &value)
{
    if (m_refreshing || !m_values.contains(key))
        return;
    m_values.insert(key, value);
    emit settingsChanged();
}

void ToolMenu::refresh()
{
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        // The pointer is null once its widget has been destroyed, while the key stays in the map.
        if (!w)
            continue;
        const QVariant v = m_values.value(it.key());
        if (auto *box = qobject_cast<QCheckBox *>(w))
            box->setChecked(v.toBool());
        else if (auto *spin = qobject_cast<QSpinBox *>(w))
            spin->setValue(v.toInt());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(isColour(it.key()) ? colourText(v) : v.toString());
    }
}

void ToolMenu::togglePopover()
{
    if (co_popover) {
        // The member is cleared before closing, so popover() already returns null while close()
        // runs.
        ui::Callout *co = co_popover;
        co_popover = nullptr;
        co->close(false);
        return;
    }
    if (!hasPopover())
        return;
    co_popover = new ui::Callout;
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    for (const QString &key : std::as_const(m_popoverKeys)) {
        col->addWidget(new QLabel(key, box));
        col->addWidget(control(key, box));
    }
    co_popover->setContent(box);
    co_popover->setVerticalPosition(ui::CalloutPosition::After);
    co_popover->open(this, false);
}
