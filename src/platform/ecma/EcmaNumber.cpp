#include "EcmaNumber.h"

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
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 2^53 print as their digits (no exponent below 1e21),
    // the common case of coordinates and sizes.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QString::number(qint64(value));

    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i) {
        if (sci[i] != '.')
            digits += sci[i];
    }
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    const int k = int(digits.size());
    const int n = exp10 + 1; // the decimal point sits after n digits

    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits;
        out.append(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n));
        out += '.';
        out += digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {
double wrap32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    double m = std::fmod(t, 4294967296.0);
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
