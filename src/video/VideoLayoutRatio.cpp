// The ratio text of two dimensions and Euclid's rule on reals.
#include "VideoLayoutManagerMobile.h"

#include <cmath>

double VideoLayoutManagerMobile::gcd(double a, double b)
{
    // fmod is exact, so the remainders fall strictly and the walk ends.
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::nan("");
    while (b != 0) {
        const double rest = std::fmod(a, b);
        a = b;
        b = rest;
    }
    return a;
}

namespace {
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString VideoLayoutManagerMobile::getRatioFromDimensions(double width, double height)
{
    // Negative or non-finite sides count as zero.
    const double w = std::isfinite(width) ? std::abs(width) : 0;
    const double h = std::isfinite(height) ? std::abs(height) : 0;
    const double large = std::max(w, h), small = std::min(w, h);
    const double g = gcd(large, small);
    if (!(g > 0))
        return QStringLiteral("0:0");
    return shortest(large / g) + QLatin1Char(':') + shortest(small / g);
}

std::pair<double, double> VideoLayoutManagerMobile::ratioParts(const QString &ratio)
{
    const qsizetype colon = ratio.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {0, 0};
    bool okA = false, okB = false;
    const double a = QStringView(ratio).left(colon).toDouble(&okA);
    const double b = QStringView(ratio).mid(colon + 1).toDouble(&okB);
    if (!okA || !okB || !std::isfinite(a) || !std::isfinite(b))
        return {0, 0};
    return {a, b};
}
