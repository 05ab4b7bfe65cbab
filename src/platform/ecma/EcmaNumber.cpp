/*
 * Turns doubles into the script language's number text and loosely typed values into doubles or
 * wrapped 32-bit integers. Writing takes the shortest round-trip digits and a decimal exponent
 * from std::to_chars, then lays them out by where the decimal point falls. The two integer
 * conversions share one modulo step and differ only in how they read the upper half of the range.
 * Nothing here keeps state between calls.
 */
#include "EcmaNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ecma {

QString numberToString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero compares equal to 0 as well, so it prints without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 2^53 print as their digits (no exponent below 1e21),
    // the common case of coordinates and sizes.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QString::number(qint64(value));

    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
    char sci[64];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    const char *e = std::find(sci, res.ptr, 'e');
    char digits[32];
    int k = 0;
    for (const char *c = sci; c < e && k < int(sizeof digits); ++c) {
        if (*c != '.')
            digits[k++] = *c;
    }
    int exp10 = 0;
    const char *expStart = e + 1;
    // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over first.
    if (expStart < res.ptr && *expStart == '+')
        ++expStart;
    std::from_chars(expStart, res.ptr, exp10);
    const int n = exp10 + 1; // the decimal point sits after n digits

    char out[64];
    int len = 0;
    const auto put = [&](char c) { out[len++] = c; };
    const auto putDigits = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            put(digits[i]);
    };
    if (value < 0)
        put('-');
    // 1e20 has the one digit 1 and n = 21, so twenty zeros follow it; 1e21 has n = 22 and takes
    // the exponent form.
    if (k <= n && n <= 21) {
        putDigits(0, k);
        for (int i = k; i < n; ++i)
            put('0');
    } else if (0 < n && n <= 21) {
        putDigits(0, n);
        put('.');
        // 123.45 gives digits 12345 and n = 3, so the point goes after 123.
        putDigits(n, k);
    } else if (-6 < n && n <= 0) {
        put('0');
        put('.');
        // 0.00001234 is 1.234e-05, so n = -4 and four zeros stand between the point and 1234.
        for (int i = 0; i < -n; ++i)
            put('0');
        putDigits(0, k);
    } else {
        put(digits[0]);
        if (k > 1) {
            put('.');
            putDigits(1, k);
        }
        put('e');
        // 1e-7 has n = -6 and lands here; the sign is written by hand because the exponent goes
        // out as an absolute value.
        put(n - 1 >= 0 ? '+' : '-');
        const auto r = std::to_chars(out + len, out + sizeof out, std::abs(n - 1));
        len = int(r.ptr - out);
    }
    return QString::fromLatin1(out, len);
}

namespace {
double wrap32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    double m = std::fmod(t, 4294967296.0);
    // std::fmod keeps the sign of its first argument, so -1 stays -1 and becomes 4294967295 here;
    // the result lies in 0 to 2^32 - 1.
    if (m < 0)
        m += 4294967296.0;
    return m;
}
} // namespace

uint32_t toUint32(double value)
{
    return uint32_t(wrap32(value));
}

int32_t toInt32(double value)
{
    const double m = wrap32(value);
    // The upper half maps to negatives: 4294967295 becomes -1 and 2147483648 becomes -2147483648.
    return m >= 2147483648.0 ? int32_t(int64_t(m) - 4294967296LL) : int32_t(m);
}

double toNumber(const QVariant &value)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!value.isValid())
        return nan; // no value at all, as an undefined
    if (value.typeId() == QMetaType::Nullptr)
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return 0;
        // The exact spellings are matched before the check below, which turns every other text
        // containing "inf" into NaN.
        if (s == QLatin1String("Infinity") || s == QLatin1String("+Infinity"))
            return std::numeric_limits<double>::infinity();
        if (s == QLatin1String("-Infinity"))
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        const double d = s.toDouble(&ok);
        // QString::toDouble accepts "inf" and "nan"; the language does not.
        if (!ok || s.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
            s.contains(QLatin1String("nan"), Qt::CaseInsensitive))
            return nan;
        return d;
    }
    default:
        return nan;
    }
}

} // namespace ecma
