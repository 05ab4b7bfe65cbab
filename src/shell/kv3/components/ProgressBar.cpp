/*
 * Draws progress as two frames that layoutBar() places again after each new value or resize,
 * working from the stored percentage.
 */
#include "ProgressBar.h"

#include "ui/StyleValue.h"

#include <cmath>

namespace kv3::components {

ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent)
{
    resize(200, 58);
    rect_Outer = new QFrame(this);
    rect_Outer->setObjectName(QStringLiteral("rect_Outer"));
    rect_Outer->setFrameShape(QFrame::Box);
    rect_Inner = new QFrame(this);
    rect_Inner->setObjectName(QStringLiteral("rect_Inner"));
    rect_Inner->setAutoFillBackground(true);
    setBarColor(m_barColor);
    layoutBar();
}

void ProgressBar::setProgress(double current, double total)
{
    // 3 of 4 gives 75; a total of 0 is caught before the division and gives 100.
    m_percent = total == 0 ? 100.0 : current / total * 100.0;
    layoutBar();
}

void ProgressBar::setBarColor(const QString &color)
{
    m_barColor = color;
    QPalette p = rect_Inner->palette();
    p.setColor(QPalette::Window, ui::colorFromValue(amf::Value(color)).value_or(Qt::black));
    rect_Inner->setPalette(p);
}

void ProgressBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutBar();
}

void ProgressBar::layoutBar()
{
    rect_Outer->setGeometry(rect());
    // At 75 percent a bar 200 wide gets an inner part of 150. A NaN, infinite or negative
    // percentage gives a width of 0.
    const double w = std::isfinite(m_percent) ? width() * m_percent / 100.0 : 0.0;
    rect_Inner->setGeometry(0, 0, int(std::lround(std::max(0.0, w))), height());
}

} // namespace kv3::components
