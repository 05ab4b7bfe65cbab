/*
 * Keeps a fit mode and a scale, where fitting stands at scale 1 and a pinch or a set percentage
 * first switches to natural size.
 */
#include "PageZoom.h"

#include <QtGlobal>
#include <cmath>

int PageZoom::percent() const
{
    // A small allowance so that 1.15 * 100 (114.999...) shows 115.
    return int(std::floor(m_scale * 100 + 1e-9));
}

void PageZoom::fit()
{
    m_fit = true;
    m_scale = 1;
}

void PageZoom::naturalSize()
{
    m_fit = false;
    m_scale = 1;
}

bool PageZoom::pinch(double factor, double laidOutWidth)
{
    // Even a step refused below has left the fitted mode by then.
    if (m_fit)
        naturalSize();
    if (!std::isfinite(factor) || factor <= 0)
        return false;
    const double w = laidOutWidth * factor;
    if (w >= kMaxPinchWidth || w <= kMinPinchWidth)
        return false;
    const double next = m_scale * factor;
    if (!(next > 0) || next > kMaxScale)
        return false;
    m_scale = next;
    return true;
}

void PageZoom::setPercent(int percent)
{
    if (m_fit)
        naturalSize();
    // 250 gives 2.5 and 6000 is held at 50; zero or less leaves the scale as it is.
    if (percent > 0)
        m_scale = qMin(percent / 100.0, kMaxScale);
}
