/*
 * Creates a screen's bold title label and, in a separate step, recolours it from the action bar's
 * style.
 */
#include "ScreenTitle.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ActionBar.h"
#include "ui/StyleValue.h"
#include "ui/ViewNavigator.h"

#include <QLabel>

namespace kv3::views {

QLabel *makeScreenTitle(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(objectName);
    // Keeps markup in the text from being rendered.
    title->setTextFormat(Qt::PlainText);
    QFont big = title->font();
    // Relative to the default font: 10 pt becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    return title;
}

void colourTitleFromSkin(QLabel *title)
{
    meetingApp_Tellarion_Android *app = meetingApp_Tellarion_Android::instance();
    // Without a skin "viewColor" the label keeps its own colour.
    if (!app || !app->o_skinSettings.contains(u"viewColor"))
        return;
    const std::optional<QColor> colour = ui::colorFromValue(app->navigator()->actionBar()->style(QStringLiteral("color")));
    if (!colour)
        return;
    // Edits a copy so that the label's other palette roles survive.
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, *colour);
    title->setPalette(p);
}

} // namespace kv3::views
