#pragma once
// The root of a display tree: the stage of the markup canvas. It turns pointer
// and key input into events on the node under the pointer (bubbling up to the
// stage), answers which nodes lie under a point, sends the per-frame tick from
// the app's clock, and keeps a painted picture of the tree up to date by
// repainting only what changed since the last frame.
#include "display/DisplayObject.h"
#include "events/PointerEvent.h"

#include <QImage>
#include <QRegion>
#include <QSize>
#include <functional>
#include <vector>

namespace clk {
class Clock;
class Timer;
} // namespace clk

namespace markup {

class TextField;

class Stage : public DisplayObject {
public:
    explicit Stage(const QSize &size);
    ~Stage() override;

    QSize size() const { return m_size; }
    void setSize(const QSize &size);

    // The pointer's last position on the stage.
    QPointF mouseLocation() const { return m_mouse; }
    void pointerMove(const QPointF &p);
    void pointerDown(const QPointF &p, const PointerEvent::Fields &keys = {});
    void pointerUp(const QPointF &p, const PointerEvent::Fields &keys = {});
    // A key press. While a text field on this stage has the keyboard, the
    // typed text (or Backspace, Delete, Return and the cursor keys) edits it
    // first; then a key-down event carrying the Qt key in delta goes to that
    // field (bubbling up to the stage), or to the stage itself.
    void keyDown(int key, const QString &text = {});
    // The text field that has the keyboard, if it is still on this stage.
    TextField *focusedField() const;

    // Visible nodes whose own drawing covers the point, bottom first.
    std::vector<DisplayObject *> objectsUnderPoint(const QPointF &stagePoint) const;
    // The node a press at the point lands on: the top-most node under it that
    // takes presses (or its nearest ancestor that does); the stage otherwise.
    DisplayObject *pressTarget(const QPointF &stagePoint) const;

    // Per-frame ticks from the clock, every `intervalMs`.
    void startFrames(clk::Clock &clock, int intervalMs = 16);
    void stopFrames();
    // One frame: the tick to every node that listens to it, then the repaint.
    void frame();
    int frameCount() const { return m_frames; }

    // The painted picture and the part that the last frame repainted.
    const QImage &picture() const { return m_picture; }
    QRegion lastRepaint() const { return m_lastRepaint; }
    void repaint();
    // Called after a repaint that changed the picture, with the part repainted.
    void setRepaintListener(std::function<void(const QRegion &)> listener) { m_onRepaint = std::move(listener); }

    // Paints a node and its children alone, at `scale`, on an opaque white
    // picture of the node's laid-out extent (origin at the node's origin).
    static QImage renderNode(const DisplayObject &node, double scale, const QSize &logicalSize);

private:
    friend class DisplayObject;
    friend class TextField;
    void focusChanged(TextField *field, bool focus);
    void pointerEvent(const QString &type, const QPointF &p, const PointerEvent::Fields &keys, bool buttonDown);
    void markDirty(DisplayObject *node);
    void addDirtyRect(const QRectF &r);
    void tick(DisplayObject &node, std::vector<DisplayObject::Ptr> &listeners);

    QSize m_size;
    QPointF m_mouse;
    QImage m_picture;
    QRegion m_dirtyRegion;
    std::vector<std::weak_ptr<DisplayObject>> m_dirtyNodes;
    QRegion m_lastRepaint;
    std::unique_ptr<clk::Timer> m_frameTimer;
    int m_frames = 0;
    std::weak_ptr<DisplayObject> m_focus;
    std::function<void(const QRegion &)> m_onRepaint;
};

} // namespace markup
