/*
 * Ties a font panel to the bar's settings: size and family are read from and written to the panel
 * itself, so the bar keeps no copy, and the panel's fontChanged is passed on as settingsChanged.
 * The pop-over is created around that same panel, and toggling it touches neither the bindings nor
 * the connection.
 */
#include "TextMenu.h"

#include "FontSettings.h"
#include "HorizontalColorList.h"
#include "PopOver.h"

namespace markup {

TextMenu::TextMenu(QWidget *parent) : SettingsBar(parent), fs_Settings(new FontSettings(this)), btn_Font(new QToolButton(this))
{
    fs_Settings->hide();
    btn_Font->setObjectName(QStringLiteral("btn_Font"));
    btn_Font->setText(QStringLiteral("Font"));
    btn_Font->setCheckable(true);
    btn_Font->setFixedSize(80, 80);
    addControl(btn_Font);
    connect(btn_Font, &QToolButton::clicked, this, &TextMenu::toggleFontSettings);
    FontSettings *fs = fs_Settings;
    bind(QStringLiteral("fontSize"), [fs] { return QVariant(fs->fontSize()); },
         [fs](const QVariant &v) { fs->setFontSize(toWhole(v)); });
    bind(QStringLiteral("fontFamily"), [fs] { return QVariant(fs->fontFamily()); },
         [fs](const QVariant &v) { fs->setFontFamily(v.toString()); });
    addFlag(QStringLiteral("bold"), QStringLiteral("fontBold_btn"), QStringLiteral("Bold"));
    addFlag(QStringLiteral("italic"), QStringLiteral("fontItalic_btn"), QStringLiteral("Italic"));
    addFlag(QStringLiteral("underline"), QStringLiteral("fontUnderline_btn"), QStringLiteral("Underline"));
    addColor(QStringLiteral("fontColor"), QStringLiteral("colorList_hcl"));
    connect(fs_Settings, &FontSettings::fontChanged, this, &SettingsBar::settingsChanged);
}

TextMenu::~TextMenu()
{
    // The QPointer is null if the pop-over was closed or destroyed before, and then there is
    // nothing to dismiss.
    if (m_popOver)
        m_popOver->dismiss(this);
}

QWidget *TextMenu::co_settings() const { return m_popOver.data(); }

void TextMenu::toggleFontSettings()
{
    if (m_popOver) {
        m_popOver->dismiss(this);
        // Cleared at once, so that co_settings reports null even if the pop-over object still
        // exists.
        m_popOver = nullptr;
        btn_Font->setChecked(false);
        return;
    }
    // A caller may toggle without a click, so the checked state is set here too and not left to
    // the button.
    btn_Font->setChecked(true);
    m_popOver = new PopOver(fs_Settings, btn_Font);
}

} // namespace markup
