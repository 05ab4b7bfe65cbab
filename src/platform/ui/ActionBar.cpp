/*
 * Shows a title between two groups of hosted widgets and turns a table of named style values into
 * style sheets. The style setters change the table and then call applyStyles(), which builds the
 * bar's sheet with the help of barSheet() and dresses the title label. styleChanged goes out after
 * that, so a listener finds the new look in place; copyStyles() sends no signal. The content
 * setters share host(), which swaps the widgets of one area and hides those that leave without
 * deleting them.
 */
#include "ActionBar.h"

#include "StyleValue.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace ui {

ActionBar::ActionBar(QWidget *parent) : QWidget(parent)
{
    // The sheet built in applyStyles() selects by this name and by the title's, so they must
    // change together.
    setObjectName(QStringLiteral("actionBar"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_navArea = new QHBoxLayout;
    m_titleArea = new QHBoxLayout;
    m_actionArea = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("actionBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_titleArea->addWidget(m_title, 1);
    row->addLayout(m_navArea);
    row->addLayout(m_titleArea, 1);
    row->addLayout(m_actionArea);
    // Defaults for a bar without a skin. The second background colour, the shadow and the font
    // size have none, which leaves a flat bar, no shadow and the inherited text size.
    m_styles.insert(QStringLiteral("chromeColor"), amf::Value("0x4A4A4A"));
    m_styles.insert(QStringLiteral("color"), amf::Value("0xFFFFFF"));
    m_styles.insert(QStringLiteral("fontWeight"), amf::Value("bold"));
    m_styles.insert(QStringLiteral("titleAlign"), amf::Value("center"));
    applyStyles();
}

void ActionBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ActionBar::title() const
{
    return m_title->text();
}

void ActionBar::setStyle(const QString &name, const amf::Value &value)
{
    m_styles.insert(name, value);
    applyStyles();
    emit styleChanged(name);
}

void ActionBar::setStyles(const QList<std::pair<QString, amf::Value>> &styles)
{
    // If a name occurs twice the last value wins, yet its signal is sent twice.
    for (const auto &[name, value] : styles)
        m_styles.insert(name, value);
    applyStyles();
    for (const auto &style : styles)
        emit styleChanged(style.first);
}

void ActionBar::copyStyles(const ActionBar &other)
{
    // Replaces the whole table, so a property that only this bar had is gone afterwards.
    m_styles = other.m_styles;
    applyStyles();
}

void ActionBar::host(QHBoxLayout *area, Hosted &current, const QList<QWidget *> &widgets)
{
    // The pointers turn null when a screen deletes its widgets, so those are skipped. A widget
    // that is also in the new list is not hidden, which spares it a needless hide and show.
    for (const QPointer<QWidget> &w : std::as_const(current)) {
        if (w && !widgets.contains(w.data())) {
            area->removeWidget(w);
            w->hide();
        }
    }
    current.clear();
    for (QWidget *w : widgets) {
        if (!w)
            continue;
        current.append(w);
        area->addWidget(w);
        w->show();
    }
}

void ActionBar::setNavigationContent(const QList<QWidget *> &widgets)
{
    host(m_navArea, m_nav, widgets);
}

void ActionBar::setTitleContent(const QList<QWidget *> &widgets)
{
    host(m_titleArea, m_titleWidgets, widgets);
    // The label is hidden, not removed, so setTitle() and title() keep working while other content
    // is in its place.
    m_title->setVisible(widgets.isEmpty());
}

void ActionBar::setActionContent(const QList<QWidget *> &widgets)
{
    host(m_actionArea, m_actions, widgets);
}

QSize ActionBar::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // A floor, not a fixed height: a layout that asks for 40 gets 56, one that asks for 70 keeps
    // 70.
    s.setHeight(qMax(s.height(), 56));
    return s;
}

QString ActionBar::barSheet(const QString &selector) const
{
    const auto chrome = colorFromValue(m_styles.value(QStringLiteral("chromeColor")));
    const auto chromeTwo = colorFromValue(m_styles.value(QStringLiteral("chromeColorTwo")));
    QString css;
    if (chrome && chromeTwo) {
        css += QStringLiteral("%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }")
                   .arg(selector, chrome->name(), chromeTwo->name());
    } else if (chrome) {
        css += QStringLiteral("%1 { background: %2; }").arg(selector, chrome->name());
    }
    // Buttons: a light or dark wash over the bar, with text that stands out
    // from it whatever colour the skin gives the bar.
    const QColor base = chrome.value_or(QColor(0x4A, 0x4A, 0x4A));
    // Judged by the first colour alone, even for a gradient. The default 0x4A4A4A has lightness
    // 74/255, about 0.29, and gets white text; 0xC0C0C0, about 0.75, gets dark text.
    const bool dark = base.lightnessF() < 0.6;
    const QString ink = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#101010");
    const QString wash = dark ? QStringLiteral("255, 255, 255") : QStringLiteral("0, 0, 0");
    // The alpha values run to 255, so the wash grows from about 13% at rest to 24% on hover and
    // 43% when pressed. The pressed rule must follow the hover rule: both match a button held
    // under the pointer, and the later one wins.
    css += QStringLiteral("%1 QPushButton, %1 QToolButton { color: %2; background: rgba(%3, 34); border: 1px solid rgba(%3, 96);"
                          " border-radius: 4px; padding: 4px 10px; }"
                          " %1 QPushButton:hover, %1 QToolButton:hover { background: rgba(%3, 60); }"
                          " %1 QPushButton:pressed, %1 QPushButton:checked, %1 QToolButton:pressed, %1 QToolButton:checked"
                          " { background: rgba(%3, 110); }"
                          " %1 QPushButton:disabled, %1 QToolButton:disabled { color: rgba(%3, 110); }")
               .arg(selector, ink, wash);
    return css;
}

void ActionBar::applyStyles()
{
    const auto text = colorFromValue(m_styles.value(QStringLiteral("color")));
    QString css = barSheet(QStringLiteral("#actionBar"));
    // The title rule stays in the bar's sheet (other bars copy it), and the
    // title wears it as its own sheet too: a child label is not restyled when
    // only the bar's sheet is set again, so it would keep its first colour.
    const bool bold = m_styles.value(QStringLiteral("fontWeight")).toString() == QLatin1String("bold");
    QString title = QStringLiteral("color: %1; font-weight: %2;")
                        .arg(text ? text->name() : QStringLiteral("#ffffff"),
                             bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    const double size = m_styles.value(QStringLiteral("fontSize")).toDouble();
    // Zero or less writes no size, leaving the label its inherited one.
    if (size > 0)
        title += QStringLiteral(" font-size: %1pt;").arg(size);
    css += QStringLiteral("#actionBarTitle { %1 }").arg(title);
    // Setting a sheet restyles the bar and all it holds, even when the text
    // is the one it has: only a changed sheet is set.
    if (css != styleSheet())
        setStyleSheet(css);
    if (title != m_title->styleSheet())
        m_title->setStyleSheet(title);

    const QString align = m_styles.value(QStringLiteral("titleAlign")).toString();
    // A missing or unknown value centres the title.
    m_title->setAlignment(Qt::AlignVCenter
                          | (align == QLatin1String("left")    ? Qt::AlignLeft
                             : align == QLatin1String("right") ? Qt::AlignRight
                                                               : Qt::AlignHCenter));

    // The label owns its effect and deletes it when another, or null, is set. It is therefore
    // looked up each time rather than kept in a member, and reused when only the colour changes.
    // No blur and an offset of 1,1 give a hard-edged shadow.
    if (const auto shadow = colorFromValue(m_styles.value(QStringLiteral("textShadowColor")))) {
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(m_title->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsDropShadowEffect(m_title);
            effect->setBlurRadius(0);
            effect->setOffset(1, 1);
            m_title->setGraphicsEffect(effect);
        }
        effect->setColor(*shadow);
    } else {
        m_title->setGraphicsEffect(nullptr);
    }
}

} // namespace ui
