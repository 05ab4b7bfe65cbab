/*
 * Builds the board's context menu and passes its actions to the ShapeController. Selection and
 * clipboard events rerun the two rules, which set each item's state through setItem(). The m_show
 * flags can hide an item whatever the rules say.
 */
#include "ContextMenuController.h"

#include "ISelectionManager.h"
#include "ShapeController.h"

#include <QMenu>
#include <cmath>

namespace meetingboard {

ContextMenuController::ContextMenuController(ShapeController *shapes, std::function<QPointF()> pointer, QObject *parent)
    : QObject(parent), m_shapes(shapes), m_pointer(std::move(pointer)), m_menu(std::make_unique<QMenu>())
{
    m_show.fill(true);
    struct Def {
        const char *caption;
        bool lineAbove;
        std::function<void()> action;
    };
    // The order here fixes each item's index in m_items and m_show, so it must agree with the ids
    // used by the rules.
    const std::array<Def, kItems> defs{{
        {"Bring to Front", false, [this] { m_shapes->bringSelectedToFront(); }},
        {"Flip Horizontal", true, [this] { m_shapes->flipSelectedHorizontally(); }},
        {"Flip Vertical", false, [this] { m_shapes->flipSelectedVertically(); }},
        {"Cut Shape", true, [this] { m_shapes->cut(); }},
        {"Copy Shape", false, [this] { m_shapes->copy(); }},
        {"Paste Shape", false,
         [this] {
             // A coordinate of -1 on either axis cancels the paste; otherwise fractions are cut,
             // so 12.9 becomes 12.
             if (m_openedAt.x() == -1 || m_openedAt.y() == -1)
                 return;
             m_shapes->pasteAtPoint(int(std::trunc(m_openedAt.x())), int(std::trunc(m_openedAt.y())));
         }},
        {"Delete Shape", true, [this] { m_shapes->deleteSelected(); }},
    }};
    for (int i = 0; i < kItems; ++i) {
        if (defs[i].lineAbove)
            m_menu->addSeparator();
        m_items[i] = m_menu->addAction(QString::fromLatin1(defs[i].caption));
        connect(m_items[i], &QAction::triggered, this, defs[i].action);
    }
    connect(m_menu.get(), &QMenu::aboutToShow, this, &ContextMenuController::menuOpened);
    m_shapes->addEventListener(WhiteboardEvent::SELECTION_CHANGE, this, [this](const BoardEvent &) { applySelectionRule(); });
    m_shapes->addEventListener(WhiteboardEvent::CLIPBOARD_CHANGE, this, [this](const BoardEvent &) { applyClipboardRule(); });
    // Run once now, since the listeners act only on later events.
    applySelectionRule();
    applyClipboardRule();
}

ContextMenuController::~ContextMenuController() = default;

void ContextMenuController::setItem(int id, bool on)
{
    // An item hidden through m_show still follows the rule in its enabled state.
    m_items[id]->setEnabled(on);
    m_items[id]->setVisible(on && m_show[id]);
}

void ContextMenuController::applySelectionRule()
{
    const bool any = m_shapes->hasSelectedShapes();
    for (int id : {BRING_TO_FRONT, FLIP_HORIZONTAL, FLIP_VERTICAL, CUT_SHAPE, COPY_SHAPE, DELETE_SHAPE})
        setItem(id, any);
    for (int id = 0; id < kItems; ++id) {
        if (!m_show[id])
            m_items[id]->setVisible(false);
    }
}

void ContextMenuController::applyClipboardRule()
{
    setItem(PASTE_SHAPE, m_shapes->hasClipboardItems());
}

// Hiding takes effect at once. Showing only records the flag, and the item appears when its rule
// next runs and allows it. Ids out of range are ignored.
void ContextMenuController::showMenuItem(int id, bool show)
{
    if (id < 0 || id >= kItems)
        return;
    m_show[id] = show;
    for (int i = 0; i < kItems; ++i) {
        if (!m_show[i])
            m_items[i]->setVisible(false);
    }
}

void ContextMenuController::menuOpened()
{
    // Stored on opening, because the pointer has moved to the menu item by the time Paste Shape is
    // triggered.
    if (m_pointer)
        m_openedAt = m_pointer();
}

} // namespace meetingboard
