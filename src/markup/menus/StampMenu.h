#pragma once
// The exhibit stamp tool's settings bar: the "Text" button with its pop-over
// (the stamp text panel: family, heading, witness, initials), the font
// colour, the border's colour, thickness and opacity, and the fill's colour
// and opacity. The stamp's texts are stored in the bar; the name and date
// are not editable here and are handed back as last written.
#include "SettingsBar.h"

#include <QPointer>

namespace markup {

class PopOver;
class StampSettings;

class StampMenu : public SettingsBar {
    Q_OBJECT
public:
    explicit StampMenu(QWidget *parent = nullptr);
    ~StampMenu() override;

    QWidget *co_stampSettings() const;
    void toggleStampSettings();

    StampSettings *stampPanel() const { return ss_StampSettings; }
    QToolButton *stampButton() const { return btn_Stamp; }

private:
    void closePopOver();

    StampSettings *ss_StampSettings;
    QToolButton *btn_Stamp;
    QPointer<PopOver> m_popOver;
    QList<QMetaObject::Connection> m_panelListeners;
    QString s_fontFamily, s_exhibitName, s_exhibitHeading, s_exhibitWitness, s_exhibitDate, s_exhibitInitials;
};

} // namespace markup
