#pragma once
// Pinch and swipe on a widget, from touch and from the mouse:
//   pinch: two touch points moving apart or together, or Ctrl+wheel
//          (one wheel notch zooms by kWheelStep);
//   swipe: one touch point or the left mouse button moved at least
//          kSwipeDistance mostly along one axis, then released.
// Installed as an event filter; the widget keeps its own handling of the
// events unless a gesture used them.
#include <QObject>
#include <QPointF>

class QWidget;

namespace ui {

class GestureFilter : public QObject {
    Q_OBJECT
public:
    enum class Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    static constexpr int kSwipeDistance = 60;
    static constexpr double kWheelStep = 1.1;

    // Watches `target` (touch events are turned on for it).
    explicit GestureFilter(QWidget *target);

signals:
    // The zoom changed by `factor` (>1 larger) around `center` (target coordinates).
    void pinched(double factor, QPointF center);
    void pinchFinished();
    void swiped(ui::GestureFilter::Direction direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onTouch(QEvent *event);
    void startSwipe(QPointF at);
    bool endSwipe(QPointF at);

    QWidget *m_target;
    double m_lastSpan = 0;
    bool m_pinching = false;
    bool m_tracking = false;
    QPointF m_start;
};

} // namespace ui
