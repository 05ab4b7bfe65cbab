/*
 * Lays a range of real numbers over QSlider's whole positions 0 to m_steps, with stepsOf() and
 * realValue() converting between the two. m_quiet is raised while setRange() or setRealValue()
 * moves the thumb, so those moves do not come out as changed().
 */
#include "Slider.h"

#include <QKeyEvent>
#include <QApplication>
#include <QProxyStyle>
#include <QStyle>

#include <cmath>

namespace ui {

namespace {
// A tap on the track puts the thumb there and starts the drag from it.
class JumpToTapStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

Slider::Slider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
    // Made from the style's name, the proxy gets a base style of its own and leaves the
    // application's alone. setStyle() takes no ownership, so the slider becomes the parent.
    auto *jump = new JumpToTapStyle(QApplication::style()->name());
    jump->setParent(this);
    setStyle(jump);
    setRange(0, 100);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!m_quiet)
            emit changed(realValue());
    });
    connect(this, &QSlider::sliderReleased, this, [this] { emit changeEnd(realValue()); });
}

void Slider::setRange(double minimum, double maximum, double snapInterval)
{
    // Read before the fields change, since realValue() computes from them.
    const double keep = realValue();
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    m_snap = snapInterval > 0 ? snapInterval : 0;
    // From 0 to 10 with a snap of 3 there are 4 steps, and realValue() caps the last at 10 instead
    // of 12. The 1e-9 keeps a rounding error in the division from adding a step.
    const double span = m_max - m_min;
    // The last step ends at the maximum even when the range is not a whole
    // number of snaps.
    m_steps = m_snap > 0 ? std::max(1, int(std::ceil(span / m_snap - 1e-9))) : 1000;
    m_quiet = true;
    QSlider::setRange(0, m_steps);
    setPageStep(std::max(1, m_steps / 10));
    QSlider::setValue(stepsOf(keep));
    m_quiet = false;
}

int Slider::stepsOf(double value) const
{
    const double span = m_max - m_min;
    if (span <= 0 || !std::isfinite(value))
        return 0;
    // With that range, 7 goes to position 2 and reads back as 6.
    const double v = std::clamp(value, m_min, m_max);
    if (m_snap > 0)
        return std::min(m_steps, int(std::lround((v - m_min) / m_snap)));
    return int(std::lround((v - m_min) / span * m_steps));
}

double Slider::realValue() const
{
    const double span = m_max - m_min;
    if (m_snap > 0)
        return std::min(m_max, m_min + value() * m_snap);
    return m_min + span * value() / m_steps;
}

void Slider::setRealValue(double value)
{
    m_quiet = true;
    QSlider::setValue(stepsOf(value));
    m_quiet = false;
}

void Slider::keyPressEvent(QKeyEvent *e)
{
    // A key that moves nothing, such as an arrow at the end of the range, sends no changeEnd().
    const int before = value();
    QSlider::keyPressEvent(e);
    if (value() != before)
        emit changeEnd(realValue());
}

} // namespace ui
