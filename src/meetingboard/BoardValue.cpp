/*
 * Converts loosely typed board values to numbers, whole numbers and truth values, and compares
 * them. Whole number and rounding results all pass through whole(double), so they share its
 * limits. Mixed scalars are compared through number().
 */
#include "BoardValue.h"

#include <cmath>
#include <limits>

namespace meetingboard::value {

double number(const Value &v)
{
    switch (v.type()) {
    case amf::Type::Undefined:
        return std::numeric_limits<double>::quiet_NaN();
    case amf::Type::Null:
        return 0;
    case amf::Type::Bool:
        return v.toBool() ? 1 : 0;
    case amf::Type::Int:
    case amf::Type::Double:
        return v.toDouble();
    case amf::Type::String: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const qint64 h = t.mid(2).toLongLong(&ok, 16);
            if (ok)
                return double(h);
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

int whole(double d)
{
    // This test comes first because NaN fails both range comparisons below and would reach the
    // cast.
    if (std::isnan(d))
        return 0;
    d = std::trunc(d);
    // The limits are tested as doubles before the cast, since converting an out-of-range double to
    // int is undefined: 3e9 gives 2147483647.
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d);
}

int whole(const Value &v)
{
    return whole(number(v));
}

bool truthy(const Value &v)
{
    switch (v.type()) {
    case amf::Type::Undefined:
    case amf::Type::Null:
        return false;
    case amf::Type::Bool:
        return v.toBool();
    case amf::Type::Int:
    case amf::Type::Double: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case amf::Type::String:
        return !v.toString().isEmpty();
    default:
        return true;
    }
}

bool absent(const Value &v)
{
    return v.isNullish();
}

bool looselyEqual(const Value &a, const Value &b)
{
    // Settled before any conversion, because number() turns null into 0 and null would then equal
    // 0 or empty text.
    if (a.isNullish() || b.isNullish())
        return a.isNullish() && b.isNullish();
    const bool aScalar = a.isNumber() || a.isString() || a.isBool();
    const bool bScalar = b.isNumber() || b.isString() || b.isBool();
    if (a.isString() && b.isString())
        return a.toString() == b.toString();
    // For example "1" equals true, as both become 1, and blank text equals 0.
    if (aScalar && bScalar) {
        const double x = number(a), y = number(b);
        return x == y; // NaN equals nothing
    }
    if (aScalar != bScalar)
        return false;
    // Compound values: the same payload, or equal contents.
    return a == b;
}

int roundHalfUp(double d)
{
    // Ties go toward positive infinity: 2.5 gives 3, while -2.5 gives -2.
    return whole(std::floor(d + 0.5));
}

} // namespace meetingboard::value
