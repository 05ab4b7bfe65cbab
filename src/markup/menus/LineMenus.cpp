/*
 * Assembles the drawing tools' settings bars out of the controls that SettingsBar offers. The
 * order of the calls fixes both the order on screen and the order of the keys; each key string is
 * the name under which a value is read and written.
 */
#include "LineMenus.h"

#include "HorizontalArrowList.h"

namespace markup {

PencilMenu::PencilMenu(QWidget *parent) : PencilMenu(parent, false) {}

PencilMenu::PencilMenu(QWidget *parent, bool withArrows) : SettingsBar(parent)
{
    // The arrows have to come first here, because addControl can only append; a subclass adding
    // them after this constructor would put them last.
    if (withArrows) {
        auto *arrows = new HorizontalArrowList(this);
        arrows->setObjectName(QStringLiteral("arrowList_hcl"));
        addControl(arrows);
        // Bound by hand, as the base has no helper for arrows. The lambdas may hold the raw
        // pointer because the list is a child of this bar.
        bind(QStringLiteral("arrows"), [arrows] { return QVariant(arrows->arrows()); },
             [arrows](const QVariant &v) { arrows->setArrows(toWhole(v)); });
        // The signal's count is dropped; listeners read it from settings() instead.
        connect(arrows, &HorizontalArrowList::arrowsChanged, this, &SettingsBar::settingsChanged);
    }
    addColor(QStringLiteral("lineColor"), QStringLiteral("lineColor_hcl"));
    addThickness(QStringLiteral("lineThickness"), QStringLiteral("lineThickness_htl"));
    addOpacity(QStringLiteral("lineAlpha"), QStringLiteral("lineOpacity_hos"));
}

LineMenu::LineMenu(QWidget *parent) : PencilMenu(parent, true) {}

// The captions have no key, so settings() holds just the five values of the pickers.
StandardMenu::StandardMenu(QWidget *parent) : SettingsBar(parent)
{
    addCaption(QStringLiteral("Line:"));
    addColor(QStringLiteral("lineColor"), QStringLiteral("lineColor_hcl"));
    addThickness(QStringLiteral("lineThickness"), QStringLiteral("lineThickness_htl"));
    addOpacity(QStringLiteral("lineAlpha"), QStringLiteral("lineOpacity_hos"));
    addCaption(QStringLiteral("Fill:"));
    addColor(QStringLiteral("fillColor"), QStringLiteral("fillColor_hcl"));
    addOpacity(QStringLiteral("fillAlpha"), QStringLiteral("fillOpacity_hos"));
}

} // namespace markup
