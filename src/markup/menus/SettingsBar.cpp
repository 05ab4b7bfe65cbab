/*
 * Turns a row of controls into one map of settings and back. Each add function creates a control,
 * places it in the row, binds its key to a getter and a setter, and forwards the control's user
 * signal as settingsChanged. Reading and writing then just walk the bindings, without knowing the
 * kinds of control. The setters bound here do not trigger that signal, so writing the settings
 * stays silent.
 */
#include "SettingsBar.h"

#include "HorizontalColorList.h"
#include "HorizontalOpacitySetting.h"
#include "HorizontalThicknessList.h"
#include "ecma/EcmaNumber.h"

#include <QLabel>
#include <cmath>

namespace markup {

SettingsBar::SettingsBar(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setSpacing(6);
    m_row->setAlignment(Qt::AlignVCenter);
    // The stretch has to stay the last item, since addControl inserts just before it; it takes the
    // spare width and keeps the controls to the left.
    m_row->addStretch(1);
}

void SettingsBar::addControl(QWidget *control) { m_row->insertWidget(m_row->count() - 1, control); }

uint32_t SettingsBar::toColor(const QVariant &v) { return ecma::toUint32(ecma::toNumber(v)); }
int32_t SettingsBar::toWhole(const QVariant &v) { return ecma::toInt32(ecma::toNumber(v)); }

int32_t SettingsBar::toPercent(const QVariant &v)
{
    const double d = ecma::toNumber(v);
    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. NaN and the infinities become 0. Nothing is
    // limited to 0 to 100 here.
    return std::isfinite(d) ? ecma::toInt32(std::floor(d + 0.5)) : 0;
}

bool SettingsBar::toFlag(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        // Any text that is not empty counts as true, even "0" or "false".
        return !v.toString().isEmpty();
    default: {
        // Tested before the conversion, so a missing or null value is false whatever number it
        // would convert to.
        if (!v.isValid() || v.isNull())
            return false;
        const double d = ecma::toNumber(v);
        return d != 0 && !std::isnan(d);
    }
    }
}

QVariantMap SettingsBar::settings() const
{
    QVariantMap out;
    // If a key were bound twice, the later binding would win here, while setSettings would write
    // to both.
    for (const Binding &b : m_bindings)
        out.insert(b.key, b.get());
    return out;
}

void SettingsBar::setSettings(const QVariantMap &values)
{
    // Walks the bindings and not the map, so unknown keys are ignored, controls without a key in
    // the map keep their value, and the setters run in binding order.
    for (const Binding &b : m_bindings)
        if (const auto it = values.constFind(b.key); it != values.constEnd())
            b.set(*it);
}

QStringList SettingsBar::keys() const
{
    // Keys come in the order they were bound, unlike the map from settings(), which is sorted by
    // key.
    QStringList out;
    for (const Binding &b : m_bindings)
        out << b.key;
    return out;
}

void SettingsBar::bind(const QString &key, std::function<QVariant()> get, std::function<void(const QVariant &)> set)
{
    m_bindings.append({key, std::move(get), std::move(set)});
}

void SettingsBar::bindText(const QString &key, QString *stored)
{
    // The pointer is kept, not the text, so the string must live as long as the bar's bindings. No
    // signal is connected, so whoever changes the string has to announce it.
    bind(key, [stored] { return QVariant(*stored); }, [stored](const QVariant &v) { *stored = v.toString(); });
}

void SettingsBar::addCaption(const QString &text) { addControl(new QLabel(text, this)); }

HorizontalColorList *SettingsBar::addColor(const QString &key, const QString &name)
{
    auto *p = new HorizontalColorList(this);
    p->setObjectName(name);
    addControl(p);
    // The getter and setter hold a raw pointer to the picker, which lives as long as the bar
    // because it is its child.
    bind(key, [p] { return QVariant(p->selectedColor()); }, [p](const QVariant &v) { p->setSelectedColor(toColor(v)); });
    connect(p, &HorizontalColorList::colorChanged, this, &SettingsBar::settingsChanged);
    return p;
}

HorizontalThicknessList *SettingsBar::addThickness(const QString &key, const QString &name)
{
    auto *p = new HorizontalThicknessList(this);
    p->setObjectName(name);
    addControl(p);
    bind(key, [p] { return QVariant(p->selectedThickness()); },
         [p](const QVariant &v) { p->setSelectedThickness(toWhole(v)); });
    connect(p, &HorizontalThicknessList::thicknessChanged, this, &SettingsBar::settingsChanged);
    return p;
}

HorizontalOpacitySetting *SettingsBar::addOpacity(const QString &key, const QString &name)
{
    auto *p = new HorizontalOpacitySetting(this);
    p->setObjectName(name);
    addControl(p);
    // Goes through toPercent and not toWhole, because cutting 28.999999999999996 would give 28
    // instead of 29.
    bind(key, [p] { return QVariant(p->selectedOpacity()); },
         [p](const QVariant &v) { p->setSelectedOpacity(toPercent(v)); });
    connect(p, &HorizontalOpacitySetting::opacityChanged, this, &SettingsBar::settingsChanged);
    return p;
}

QToolButton *SettingsBar::addFlag(const QString &key, const QString &name, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setFixedSize(80, 80);
    b->setToolTip(tip);
    // The button's face is the first letter of its tip, drawn in the style it switches: with key
    // "bold" the letter is bold. Other keys get a plain letter.
    b->setText(tip.left(1));
    QFont f = b->font();
    f.setPointSize(18);
    f.setBold(key == QLatin1String("bold"));
    f.setItalic(key == QLatin1String("italic"));
    f.setUnderline(key == QLatin1String("underline"));
    b->setFont(f);
    addControl(b);
    // setChecked emits toggled but not clicked, so writing a flag from code does not reach the
    // connection below.
    bind(key, [b] { return QVariant(b->isChecked()); }, [b](const QVariant &v) { b->setChecked(toFlag(v)); });
    // clicked comes after the button flipped its own state.
    connect(b, &QToolButton::clicked, this, &SettingsBar::settingsChanged);
    return b;
}

} // namespace markup
