#pragma once
// The recording countdown of a standard meeting: "Recording will begin in N
// seconds", counting down once a second on the app's clock from `delay` to
// 0, where it stays. It never removes itself; the screen that shows it does.
#include "clock/Clock.h"

#include <QWidget>

class QLabel;

namespace kv3::overlays {

class RecDelayMsg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit RecDelayMsg(QWidget *parent = nullptr);

    QLabel *recDelay_lbl;

    double delay() const { return n_Delay; }
    void setDelay(double seconds) { n_Delay = seconds; }
    // Shows the full delay and counts down to 0.
    void beginCntDwn();
    bool counting() const { return o_RecCntDwn.isActive(); }

    // "Recording will begin in " + seconds (no decimals for a whole number)
    // + " seconds".
    static QString text(double seconds);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void showSeconds(double seconds);

    double n_Delay = 0;
    int m_fired = 0;
    int m_firings = 0;
    clk::Timer o_RecCntDwn;
};

} // namespace kv3::overlays
