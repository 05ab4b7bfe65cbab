#pragma once
// A slider over a range of real numbers, as touch screens use them: a tap on
// the track moves the thumb there and the drag goes on from that point; the
// value snaps to `snapInterval` steps from the minimum (0: 1000 steps across
// the range). changed() follows every move; changeEnd() comes once when the
// user lets go, or after a key press, with the value then standing.
#include <QSlider>

namespace ui {

class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    double minimumValue() const { return m_min; }
    double maximumValue() const { return m_max; }
    double snapInterval() const { return m_snap; }
    // A maximum below the minimum is taken as the minimum.
    void setRange(double minimum, double maximum, double snapInterval = 0);

    double realValue() const;
    // Clamped to the range and snapped; changes no signal of the user's.
    void setRealValue(double value);

signals:
    void changed(double value);
    void changeEnd(double value);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    int stepsOf(double value) const;
    int m_steps = 1000;
    double m_min = 0, m_max = 100, m_snap = 0;
    bool m_quiet = false;
};

} // namespace ui
