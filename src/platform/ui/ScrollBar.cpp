#include "ScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace ui {

namespace {
// Draws a scroll bar band by band, each into a picture at most kBand pixel
// rows high that is then put in place: no fill is more than kBand rows, so
// none is split over threads, whatever clips the base style sets itself.
class BandedStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *p,
                            const QWidget *widget) const override
    {
        const QRect r = option->rect;
        if (control != CC_ScrollBar || r.height() <= ScrollBar::kBand || !p->device()) {
            QProxyStyle::drawComplexControl(control, option, p, widget);
            return;
        }
        const qreal ratio = p->device()->devicePixelRatio();
        QImage band(QSize(r.width(), ScrollBar::kBand) * ratio, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        for (int top = r.top(); top <= r.bottom(); top += ScrollBar::kBand) {
            band.fill(Qt::transparent);
            {
                QPainter bp(&band);
                bp.translate(-r.left(), -top);
                QProxyStyle::drawComplexControl(control, option, &bp, widget);
            }
            const int rows = qMin(ScrollBar::kBand, r.bottom() + 1 - top);
            p->drawImage(QRect(r.left(), top, r.width(), rows), band, QRect(QPoint(0, 0), QSize(r.width(), rows) * ratio));
        }
    }
};
} // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    auto *banded = new BandedStyle(QApplication::style()->name());
    banded->setParent(this);
    setStyle(banded);
}

ScrollBar::Shown ScrollBar::shown() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this), minimum() == maximum()};
}

void ScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange && m_followsEnd && m_atEnd && !isSliderDown() && value() != maximum()) {
        // Moves to the end before anything is decided; that change repaints
        // what it must.
        setValue(maximum());
        return;
    }
    m_atEnd = value() == maximum();
    // The range, steps or value changed: repaint only when the handle moved
    // or changed size, or the bar has nothing to scroll or has again.
    if (change != SliderOrientationChange && m_everPainted && shown() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void ScrollBar::paintEvent(QPaintEvent *e)
{
    m_painted = shown();
    m_everPainted = true;
    ++m_paints;
    QScrollBar::paintEvent(e);
}

} // namespace ui
