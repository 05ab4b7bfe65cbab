/*
 * Converts loosely typed server values to numbers and flags, and a width and height to a ratio
 * text. The flag readers build on numberValue(), whose NaN marks what does not read as a number.
 * They part ways on odd input: 0.5 is false for flagValue(), true for switchValue() and nothing
 * for zeroOneValue().
 */
#include "session/ValueRules.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace session {

double numberValue(const amf::Value &v)
{
    if (v.isNumber())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        // Outer spaces are dropped and the C locale applies, so " 12.5 " reads as 12.5 while
        // "12,5" gives NaN.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : std::numeric_limits<double>::quiet_NaN();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double numberOr(const amf::Value &v, double fallback)
{
    const double d = numberValue(v);
    return std::isnan(d) ? fallback : d;
}

bool flagValue(const amf::Value &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        const QString t = v.toString().trimmed();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
    }
    // Truncation comes before the test for zero, so "0.9" is false and "-1" true. Other spellings
    // such as "TRUE" end as NaN and are false.
    const double d = numberValue(v);
    return !std::isnan(d) && std::trunc(d) != 0;
}

std::optional<bool> zeroOneValue(const amf::Value &v)
{
    if (v.isBool())
        return v.toBool();
    const double d = numberValue(v);
    if (d == 0)
        return false;
    if (d == 1)
        return true;
    // NaN equals neither 0 nor 1, so it ends here together with numbers such as 2.
    return std::nullopt;
}

bool switchValue(const amf::Value &v)
{
    const double d = numberValue(v);
    return !std::isnan(d) && d != 0;
}

bool filtersGuests(const amf::Value &v)
{
    return v.isBool() ? v.toBool() : numberValue(v) == 1;
}

QString ratioText(double width, double height)
{
    // Written as !(x > 0) so that NaN is caught too; the upper bound keeps the rounding within 64
    // bits.
    if (!(width > 0) || !(height > 0) || width > 1e9 || height > 1e9)
        return QStringLiteral("4:3");
    auto big = qint64(std::llround(std::max(width, height)));
    auto small = qint64(std::llround(std::min(width, height)));
    // A side below 0.5 rounds to 0; with both at 0 the divisor below would be 0 as well.
    if (small == 0)
        return QStringLiteral("4:3");
    // 1920 by 1080 and 1080 by 1920 both have the divisor 120 and give "16:9".
    const qint64 g = std::gcd(big, small);
    return QStringLiteral("%1:%2").arg(big / g).arg(small / g);
}

} // namespace session
