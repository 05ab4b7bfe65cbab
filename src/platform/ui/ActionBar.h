#pragma once
// The one action bar above the screen stack: navigation content on the left,
// the title (or title content) in the middle, action content on the right. Its
// look is driven by style properties, set by name with values as the skin
// records hold them (colours as "0x" texts or numbers):
//   "chromeColor"       bar background
//   "chromeColorTwo"    second background colour (gradient end)
//   "color"             title text colour
//   "textShadowColor"   title shadow colour
//   "fontWeight"        "bold" or "normal"
//   "titleAlign"        "left", "center" or "right"
//   "fontSize"          title point size
// Other names are kept and can be read back, so screens can share them.
#include "amf/AmfValue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>

class QHBoxLayout;
class QLabel;

namespace ui {

class ActionBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionBar(QWidget *parent = nullptr);

    void setTitle(const QString &title); // shown as plain text
    QString title() const;
    QLabel *titleLabel() const { return m_title; }

    void setStyle(const QString &name, const amf::Value &value);
    // Several at once: the bar's sheet is built once for all of them (a new
    // sheet restyles the bar and every child), then styleChanged for each.
    void setStyles(const QList<std::pair<QString, amf::Value>> &styles);
    amf::Value style(const QString &name) const { return m_styles.value(name); }
    // Copies every style property of `other` (for pop-overs that wear the
    // application bar's colours).
    void copyStyles(const ActionBar &other);
    // The sheet that gives another bar (the widget `selector` names, e.g.
    // "#depoActionBar") this bar's look: its background and its buttons, so
    // every bar of the app looks alike (the skin's colours, or the default).
    QString barSheet(const QString &selector) const;

    // Hosts the given widgets (ownership stays with the caller) and hands back
    // the ones hosted before; an empty list clears the area.
    void setNavigationContent(const QList<QWidget *> &widgets);
    void setTitleContent(const QList<QWidget *> &widgets);
    void setActionContent(const QList<QWidget *> &widgets);

    QSize sizeHint() const override;

signals:
    void styleChanged(const QString &name);

private:
    using Hosted = QList<QPointer<QWidget>>;
    void host(QHBoxLayout *area, Hosted &current, const QList<QWidget *> &widgets);
    void applyStyles();

    QHBoxLayout *m_navArea;
    QHBoxLayout *m_titleArea;
    QHBoxLayout *m_actionArea;
    QLabel *m_title;
    Hosted m_nav, m_titleWidgets, m_actions; // owned by the screen that hosts them
    QHash<QString, amf::Value> m_styles;
};

} // namespace ui
