#pragma once
// What the five markup tool settings bars share: a row of pickers, each
// bound to one key of the tool's settings. `settings` reads every key from
// its control or stored value; writing `settings` gives each key the object
// holds to its control (converted as the canvas keeps it) and announces
// nothing; each change the user makes announces "settingsChanged".
#include <QHBoxLayout>
#include <QToolButton>
#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace markup {

class HorizontalColorList;
class HorizontalOpacitySetting;
class HorizontalThicknessList;

class SettingsBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString SETTINGS_CHANGED = QStringLiteral("settingsChanged");

    QVariantMap settings() const;
    void setSettings(const QVariantMap &values);
    QStringList keys() const;
    // The owner announces the bar's settings itself (seeding a tool).
    void fireSettingsChanged() { emit settingsChanged(); }

    // Conversions of written values: colours to 0xRRGGBB as unsigned 32-bit,
    // whole numbers cut toward zero, opacities rounded to the nearest whole
    // percent (a stored 28.999999999999996 is 29), flags by the script
    // language's truth rule.
    static uint32_t toColor(const QVariant &v);
    static int32_t toWhole(const QVariant &v);
    static int32_t toPercent(const QVariant &v);
    static bool toFlag(const QVariant &v);

signals:
    void settingsChanged();

protected:
    explicit SettingsBar(QWidget *parent);
    void addCaption(const QString &text);
    HorizontalColorList *addColor(const QString &key, const QString &name);
    HorizontalThicknessList *addThickness(const QString &key, const QString &name);
    HorizontalOpacitySetting *addOpacity(const QString &key, const QString &name);
    QToolButton *addFlag(const QString &key, const QString &name, const QString &tip);
    void bindText(const QString &key, QString *stored);
    void bind(const QString &key, std::function<QVariant()> get, std::function<void(const QVariant &)> set);
    // Puts a control at the end of the row (the row keeps its items to the left).
    void addControl(QWidget *control);

private:
    struct Binding {
        QString key;
        std::function<QVariant()> get;
        std::function<void(const QVariant &)> set;
    };
    QList<Binding> m_bindings;
    QHBoxLayout *m_row;
};

} // namespace markup
