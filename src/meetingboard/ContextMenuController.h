#pragma once
// A desktop context menu of shape actions for the host to attach to the
// board's area. Its items follow the selection and the clipboard (shown and
// enabled only while they can act); showMenuItem can only hide an item.
// "Paste Shape" pastes where the menu was last opened, and does nothing
// before the menu has been opened once.
#include <QObject>
#include <QPointF>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace meetingboard {

class ShapeController;

class ContextMenuController : public QObject {
    Q_OBJECT
public:
    enum Item { BRING_TO_FRONT = 0, FLIP_HORIZONTAL, FLIP_VERTICAL, CUT_SHAPE, COPY_SHAPE, PASTE_SHAPE, DELETE_SHAPE };
    static constexpr int kItems = 7;

    // `pointer` gives the pointer's position on the drawing layer.
    ContextMenuController(ShapeController *shapes, std::function<QPointF()> pointer, QObject *parent = nullptr);
    ~ContextMenuController() override;

    QMenu *getMenu() const { return m_menu.get(); }
    void showMenuItem(int id, bool show);
    QAction *item(int id) const { return id >= 0 && id < kItems ? m_items[id] : nullptr; }
    // The menu opens: the pointer's position is recorded for "Paste Shape".
    void menuOpened();
    QPointF openedAt() const { return m_openedAt; }

private:
    void applySelectionRule();
    void applyClipboardRule();
    void setItem(int id, bool on);

    ShapeController *m_shapes;
    std::function<QPointF()> m_pointer;
    std::unique_ptr<QMenu> m_menu;
    std::array<QAction *, kItems> m_items{};
    std::array<bool, kItems> m_show{};
    QPointF m_openedAt{-1, -1};
};

} // namespace meetingboard
