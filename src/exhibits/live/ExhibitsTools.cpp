// The tool box, scroll mode, the settings stack, selections and the editing
// flag of the live exhibit panel.
#include "Exhibits.h"

#include "StageView.h"
#include "menus/StampMenu.h"
#include "menus/TextMenu.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

void Exhibits::enterScrollMode()
{
    if (m_canvas)
        m_canvas->setTool(NO_TOOL); // its tool-ready handler leaves scroll mode first
    // These settings must follow setTool: its handler calls leaveScrollMode, which would otherwise
    // switch scrolling off again.
    scroll_btn->setChecked(true);
    wboardScroller_sr->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    wboardScroller_sr->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    b_Scrolling = true;
}

// Clearing b_Scrolling also makes pinch do nothing and lets canvasPressed start an edit.
void Exhibits::leaveScrollMode()
{
    scroll_btn->setChecked(false);
    wboardScroller_sr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wboardScroller_sr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b_Scrolling = false;
}

void Exhibits::showPage(const QString &name)
{
    // A name without a page falls back to the first page, so the settings of an earlier tool do
    // not stay on show.
    if (QWidget *p = page(name))
        menuStack_vs->setCurrentWidget(p);
    else
        menuStack_vs->setCurrentIndex(0);
}

// First tool-ready handler: the settings page of the tool, filled from the
// canvas; pop-overs of other bars close.
void Exhibits::toolReadyPage()
{
    if (!m_canvas)
        return;
    const QString tool = m_canvas->selectedTool();
    const QString kind = tool == NO_TOOL ? QStringLiteral("select") : tool;
    showPage(kind);
    if (markup::SettingsBar *bar = menuOf(kind))
        bar->setSettings(m_canvas->selectedToolProperties());
    // Both pop-over calls are toggles, so each is made only when its pop-over exists; otherwise it
    // would open one.
    if (tool != QLatin1String("text") && textMenu_hb->co_settings())
        textMenu_hb->toggleFontSettings();
    if (tool != STAMP_TOOL && stampMenu_hb->co_stampSettings())
        stampMenu_hb->toggleStampSettings();
}

// Second tool-ready handler: scroll mode ends; a canvas that switched itself
// to the select tool while the box showed another tool shows the select button.
void Exhibits::toolReadyScroll()
{
    leaveScrollMode();
    // In a box collapsed to the line button, a switch by the canvas leaves the select button
    // checked but hidden. Passing the new tool on collapses the box again, this time to the select
    // button.
    if (select_btn->isChecked() && select_btn->isHidden())
        handleToolChange(m_canvas ? m_canvas->selectedTool() : QString());
}

void Exhibits::toolButtonPressed(const QString &tool)
{
    if (!m_canvas)
        return;
    m_canvas->setTool(tool);
    // handleToolChange goes by the buttons' checked states, so the canvas must have changed tool
    // first.
    handleToolChange(m_canvas->selectedTool());
}

void Exhibits::scrollButtonPressed()
{
    enterScrollMode();
    // SCROLL_TOOL is known to the tool box only; the canvas itself holds NO_TOOL. enterScrollMode
    // comes first because it checks the scroll button, which then stays visible in the collapsed
    // box.
    handleToolChange(SCROLL_TOOL);
    delete_btn->hide();
}

void Exhibits::deleteButtonPressed()
{
    if (m_canvas)
        m_canvas->deleteSelectedShape();
    delete_btn->hide();
}

// The tool-bar step: the box collapses to the selected button, or expands
// when the same tool is pressed again while collapsed.
void Exhibits::handleToolChange(const QString &tool)
{
    // With the box open, pressing line collapses it and stores "line". Pressing line again expands
    // it, and a third press collapses it, because b_toolsShown is then true.
    if (tool != s_lastTool || b_toolsShown) {
        for (QPushButton *b : toolButtons())
            b->setVisible(b->isChecked());
        b_toolsShown = false;
        s_lastTool = tool;
    } else {
        for (QPushButton *b : toolButtons())
            b->show();
        b_toolsShown = true;
    }
    // Placement is deferred so that the size hints are read after the layout has taken in the new
    // button visibility. The guarded pointer covers a panel deleted in the meantime.
    QPointer<Exhibits> self(this);
    clk::Clock::instance().defer([self] {
        if (self)
            self->placeMenuStack();
    }, this);
}

void Exhibits::placeMenuStack()
{
    auto *a = meetingApp_Tellarion_Android::instance();
    const int stageHeight = a && a->navigator() ? a->navigator()->height() : height();
    // The settings stack moves beside the tool box when it does not fit below. With a stage of
    // 800, a box of 700 and a stack of 100, 115 is less than 130, so it moves; with a box of 600,
    // 215 is enough and the margin stays 15.
    i_menuStackRight = stageHeight - toolbox_tg->sizeHint().height() + 15 < menuStack_vs->sizeHint().height() + 30
        ? toolbox_tg->sizeHint().width() + 30
        : 15;
}

void Exhibits::shapeSelected()
{
    if (!m_canvas)
        return;
    const QString kind = m_canvas->selectedShapeClass();
    if (kind.isEmpty()) {
        menuStack_vs->setCurrentIndex(0);
    } else {
        showPage(kind);
        if (markup::SettingsBar *bar = menuOf(kind))
            if (const auto props = m_canvas->selectedShapeProperties())
                bar->setSettings(*props);
    }
    leaveScrollMode();
    // Deleting needs both the right to edit and a selected shape with an ID.
    delete_btn->setVisible(b_CanEdit && !m_canvas->selectedShapeID().isEmpty());
}

void Exhibits::settingsChanged(markup::SettingsBar *bar)
{
    // The bar's parent page names the tool, so the page's object name must match the canvas's tool
    // name.
    const QString tool = bar->parentWidget() ? bar->parentWidget()->objectName() : QString();
    const QVariantMap settings = bar->settings();
    if (m_canvas)
        m_canvas->updateToolSettings(tool, settings);
    if (tool != STAMP_TOOL)
        return;
    auto *a = meetingApp_Tellarion_Android::instance();
    if (!a)
        return;
    amf::Value stored = amf::Value::record();
    for (const QString &key : kStampKeys) {
        // Text stays text and everything else becomes a double, the two kinds stampSettings
        // accepts when it reads the record back. A key missing from the settings is stored as 0.
        const QVariant v = settings.value(key);
        stored.set(key, v.typeId() == QMetaType::QString ? amf::Value(v.toString()) : amf::Value(v.toDouble()));
    }
    a->o_userSettings.set(QStringLiteral("stampSettings"), stored);
    a->save();
}

void Exhibits::canvasPressed()
{
    // In scroll mode a press moves the view and is no edit, but the page list closes either way.
    if (b_CanEdit && !b_Scrolling)
        b_IsEditing = true;
    closePageList();
}

void Exhibits::shapeGesture() { canvasPressed(); }

void Exhibits::stageReleased()
{
    if (b_CanEdit && b_IsEditing)
        b_IsEditing = false;
}
