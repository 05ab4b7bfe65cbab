#pragma once
// The text tool's settings bar: the "Font" button with its pop-over (the
// font panel, listened to for the bar's whole life), bold, italic and
// underline toggles, and the font colour.
#include "SettingsBar.h"

#include <QPointer>

namespace markup {

class FontSettings;
class HorizontalColorList;
class PopOver;

class TextMenu : public SettingsBar {
    Q_OBJECT
public:
    explicit TextMenu(QWidget *parent = nullptr);
    ~TextMenu() override;

    // The font pop-over while the bar holds it open, else null.
    QWidget *co_settings() const;
    void toggleFontSettings();

    FontSettings *fontPanel() const { return fs_Settings; }
    QToolButton *fontButton() const { return btn_Font; }

private:
    FontSettings *fs_Settings;
    QToolButton *btn_Font;
    QPointer<PopOver> m_popOver;
};

} // namespace markup
