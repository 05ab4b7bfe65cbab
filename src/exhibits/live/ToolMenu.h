#pragma once
// One tool's settings bar on the live exhibit panel's settings stack: a
// control per setting of the tool (numbers, flags, texts, colours as hex
// text). `settings()` reads every value as one record; `setSettings` sets
// only the controls whose keys it names. A change by the user announces
// settingsChanged(); setting values from code does not.
//
// The text and stamp bars also have a pop-over (the font settings, the
// stamp's texts): `popover()` is the one open now, `togglePopover()` opens
// it, or closes and forgets it.
#include "ui/Callout.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QHBoxLayout;

class ToolMenu : public QWidget {
    Q_OBJECT
public:
    // `keys`: the settings the bar shows, with their defaults; `popoverKeys`
    // those shown in the pop-over instead of on the bar.
    ToolMenu(const QString &tool, const QVariantMap &defaults, const QStringList &popoverKeys = {}, QWidget *parent = nullptr);

    QString tool() const { return m_tool; }
    QVariantMap settings() const { return m_values; }
    void setSettings(const QVariantMap &values);
    // A user's change of one control (what a control's edit calls).
    void change(const QString &key, const QVariant &value);

    bool hasPopover() const { return !m_popoverKeys.isEmpty(); }
    ui::Callout *popover() const { return co_popover; }
    void togglePopover();

signals:
    void settingsChanged();

private:
    QWidget *control(const QString &key, QWidget *parent);
    void refresh();

    QString m_tool;
    QVariantMap m_values;
    QStringList m_popoverKeys;
    QPointer<ui::Callout> co_popover;
    QHash<QString, QPointer<QWidget>> m_controls;
    bool m_refreshing = false;
};
