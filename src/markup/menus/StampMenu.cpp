/*
 * Lends the stamp's texts, which this bar keeps as strings of its own, to a panel in a pop-over
 * and takes the edits back. Opening hands four strings to the panel as start values, connects
 * listeners that copy each edit back and emit settingsChanged, and then creates the pop-over;
 * closing drops the listeners first and then the pop-over. The name and date are bound to settings
 * keys but are not passed to the panel.
 */
#include "StampMenu.h"

#include "PopOver.h"
#include "StampSettings.h"

namespace markup {

StampMenu::StampMenu(QWidget *parent)
    : SettingsBar(parent), ss_StampSettings(new StampSettings(this)), btn_Stamp(new QToolButton(this))
{
    ss_StampSettings->hide();
    btn_Stamp->setObjectName(QStringLiteral("btn_Stamp"));
    btn_Stamp->setText(QStringLiteral("Text"));
    btn_Stamp->setCheckable(true);
    btn_Stamp->setFixedSize(80, 80);
    addControl(btn_Stamp);
    connect(btn_Stamp, &QToolButton::clicked, this, &StampMenu::toggleStampSettings);
    bindText(QStringLiteral("fontFamily"), &s_fontFamily);
    addColor(QStringLiteral("fontColor"), QStringLiteral("fontColor_hcl"));
    addCaption(QStringLiteral("Border:"));
    addColor(QStringLiteral("borderColor"), QStringLiteral("borderColor_hcl"));
    addThickness(QStringLiteral("borderThickness"), QStringLiteral("borderThickness_htl"));
    addOpacity(QStringLiteral("borderAlpha"), QStringLiteral("borderOpacity_hos"));
    addCaption(QStringLiteral("Fill:"));
    addColor(QStringLiteral("fillColor"), QStringLiteral("fillColor_hcl"));
    addOpacity(QStringLiteral("fillAlpha"), QStringLiteral("fillOpacity_hos"));
    bindText(QStringLiteral("exhibitName"), &s_exhibitName);
    bindText(QStringLiteral("exhibitHeading"), &s_exhibitHeading);
    bindText(QStringLiteral("exhibitWitness"), &s_exhibitWitness);
    bindText(QStringLiteral("exhibitDate"), &s_exhibitDate);
    bindText(QStringLiteral("exhibitInitials"), &s_exhibitInitials);
}

StampMenu::~StampMenu() { closePopOver(); }

QWidget *StampMenu::co_stampSettings() const { return m_popOver.data(); }

void StampMenu::closePopOver()
{
    // Disconnected before the dismissal, so that no signal from the panel on its way out can
    // overwrite a stored text.
    for (const QMetaObject::Connection &c : std::as_const(m_panelListeners))
        disconnect(c);
    m_panelListeners.clear();
    if (m_popOver)
        m_popOver->dismiss(this);
    // A QPointer turns null by itself only when its object is destroyed; clearing it makes the bar
    // count as closed at once.
    m_popOver = nullptr;
}

void StampMenu::toggleStampSettings()
{
    if (m_popOver) {
        closePopOver();
        btn_Stamp->setChecked(false);
        return;
    }
    StampSettings *p = ss_StampSettings;
    p->setFontFamily(s_fontFamily);
    p->setHeading(s_exhibitHeading);
    p->setWitness(s_exhibitWitness);
    p->setInitials(s_exhibitInitials);
    // Builds one slot per text. The string is stored before the signal goes out, because a
    // receiver that reads the bar's settings must find the new value.
    auto copyThen = [this](QString *stored, QString (StampSettings::*get)() const) {
        return [this, stored, get] {
            *stored = (ss_StampSettings->*get)();
            emit settingsChanged();
        };
    };
    m_panelListeners = {
        connect(p, &StampSettings::fontChanged, this, copyThen(&s_fontFamily, &StampSettings::fontFamily)),
        connect(p, &StampSettings::headingChanged, this, copyThen(&s_exhibitHeading, &StampSettings::heading)),
        connect(p, &StampSettings::witnessChanged, this, copyThen(&s_exhibitWitness, &StampSettings::witness)),
        connect(p, &StampSettings::initialsChanged, this, copyThen(&s_exhibitInitials, &StampSettings::initials)),
    };
    // Set by hand because this method can also be called without a click; after a real click the
    // checkable button is in this state already.
    btn_Stamp->setChecked(true);
    m_popOver = new PopOver(p, btn_Stamp);
}

} // namespace markup
