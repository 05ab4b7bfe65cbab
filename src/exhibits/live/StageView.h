#pragma once
// The widget that shows a markup stage: it paints the stage's picture,
// passes the mouse and touch presses to it, steps its frames on the app's
// clock, and reports presses, releases and pinches to its owner.
#include "clock/Clock.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace markup {
class Stage;
}

class StageView : public QWidget {
    Q_OBJECT
public:
    explicit StageView(QWidget *parent = nullptr);
    ~StageView() override;

    markup::Stage &stage() { return *m_stage; }
    // The stage follows the widget's size.
    void resizeEvent(QResizeEvent *e) override;

    std::function<void()> pressed, released, resized;
    std::function<void(double sx, double sy)> pinched;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    std::unique_ptr<markup::Stage> m_stage;
    clk::Timer m_repaint;
    int m_shownFrame = -1;
};
