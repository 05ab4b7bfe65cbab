#pragma once
// A spinning busy indicator: twelve spokes, one step every 80 ms from the
// clock, running only while the widget is shown (a hidden indicator costs no
// timer).
#include "clock/Clock.h"

#include <QWidget>

namespace ui {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 80;
    static constexpr int kSpokes = 12;

    explicit BusyIndicator(QWidget *parent = nullptr);

    int step() const { return m_step; } // 0 .. kSpokes-1, the brightest spoke
    bool isSpinning() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    clk::Timer m_timer;
    int m_step = 0;
};

} // namespace ui
