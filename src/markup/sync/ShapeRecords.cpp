/*
 * Converts between QVariant and amf::Value, rebuilds property maps from flat lists, and compares
 * or measures the results. The functions share no state. propObjectFromValue() runs toVariant()
 * and hands the list to propObjectFromArray(); differs() compares two such maps through
 * looseEquals(). approxBytes() works on the unconverted value, so a caller can turn down a large
 * record before paying for its conversion.
 */
#include "ShapeRecords.h"

#include <cmath>

namespace markup {

amf::Value ShapeRecords::toValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qlonglong n = v.toLongLong();
        // Whole numbers outside 32 bits go out as doubles, so 3000000000 does. The extra unsigned
        // test is needed because the largest 64-bit unsigned value comes out of toLongLong() as
        // -1, which would pass the range test.
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()
            && !(v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint32>::max())))
            return int(n);
        return v.toDouble();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QStringList: {
        QList<amf::Value> items;
        for (const QString &s : v.toStringList())
            items.append(s);
        return amf::Value::list(items);
    }
    case QMetaType::QVariantList: {
        QList<amf::Value> items;
        for (const QVariant &e : v.toList())
            items.append(toValue(e));
        return amf::Value::list(items);
    }
    case QMetaType::QVariantMap: {
        amf::Value r = amf::Value::record();
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            r.set(it.key(), toValue(it.value()));
        return r;
    }
    default:
        // An invalid QVariant also reports isNull(), so validity is tested first; the other order
        // would send undefined as null.
        if (!v.isValid())
            return amf::Value::undefined();
        if (v.isNull())
            return amf::Value::null();
        return v.toString();
    }
}

QVariant ShapeRecords::toVariant(const amf::Value &v, int depth)
{
    // The outermost value has depth 0, so one at depth 16 is still read and one at 17 becomes an
    // invalid QVariant.
    if (depth > MAX_DEPTH)
        return {};
    switch (v.type()) {
    case amf::Type::Bool:
        return v.toBool();
    case amf::Type::Int:
        return int(v.toInt());
    case amf::Type::Double:
        return v.toDouble();
    case amf::Type::String:
        return v.toString();
    case amf::Type::Array: {
        QVariantList out;
        const int n = std::min(v.size(), MAX_ELEMENTS);
        out.reserve(n);
        for (int i = 0; i < n; ++i)
            out.append(toVariant(v.at(i), depth + 1));
        return out;
    }
    case amf::Type::Object: {
        QVariantMap out;
        int n = 0;
        for (const auto &m : v.members()) {
            if (++n > MAX_ELEMENTS)
                break;
            out.insert(m.first, toVariant(m.second, depth + 1));
        }
        return out;
    }
    default:
        return {};
    }
}

QVariantMap ShapeRecords::propObjectFromArray(const QVariantList &record)
{
    QVariantMap out;
    if (record.isEmpty())
        return out;
    // The list "id,x", "s-1", 5 gives id = "s-1" and x = 5. A name given twice keeps its later
    // value.
    const QStringList names = record.at(0).toString().split(QLatin1Char(','));
    const qsizetype n = std::min<qsizetype>(names.size(), MAX_ELEMENTS);
    for (qsizetype i = 0; i < n; ++i)
        if (i + 1 < record.size())
            out.insert(names[i], record.at(i + 1));
    return out;
}

QVariantMap ShapeRecords::propObjectFromValue(const amf::Value &record)
{
    if (!record.isList())
        return {};
    return propObjectFromArray(toVariant(record).toList());
}

bool ShapeRecords::looseEquals(const QVariant &a, const QVariant &b)
{
    // Values of one type are compared exactly, so the texts "5" and "5.0" differ although each
    // equals the number 5.
    if (a.typeId() == b.typeId() || (!a.isValid() && !b.isValid()))
        return a == b;
    auto isNum = [](const QVariant &v) {
        // A bool counts as a number here, so true equals 1 and also the text "1".
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong
            || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Bool;
    };
    if (isNum(a) && isNum(b))
        return a.toDouble() == b.toDouble();
    // A number and a text: the text read as a number.
    if ((isNum(a) && b.typeId() == QMetaType::QString) || (isNum(b) && a.typeId() == QMetaType::QString)) {
        bool ok = false;
        const QVariant &text = isNum(a) ? b : a;
        const double n = text.toString().trimmed().isEmpty() ? 0 : text.toString().toDouble(&ok);
        return (ok || text.toString().trimmed().isEmpty()) && n == (isNum(a) ? a : b).toDouble();
    }
    // The validity tests keep an invalid value, whose text is empty, from equalling an empty text.
    return a.toString() == b.toString() && a.canConvert<QString>() && b.canConvert<QString>() && a.isValid()
        && b.isValid();
}

qint64 ShapeRecords::approxBytes(const amf::Value &v, qint64 limit, int depth)
{
    // One more than the room left pushes the sum of each enclosing level past its own limit, so
    // nesting that is too deep reads as too large.
    if (depth > MAX_DEPTH)
        return limit + 1;
    switch (v.type()) {
    case amf::Type::String:
        return 16 + 2 * v.toString().size();
    case amf::Type::Array: {
        qint64 n = 16;
        for (const amf::Value &e : v.items())
            if ((n += approxBytes(e, limit - n, depth + 1)) > limit)
                break;
        return n;
    }
    case amf::Type::Object: {
        qint64 n = 16;
        for (const auto &m : v.members())
            if ((n += 2 * m.first.size() + approxBytes(m.second, limit - n, depth + 1)) > limit)
                break;
        return n;
    }
    case amf::Type::ByteArray:
        return 16 + v.toBytes().size();
    default:
        return 16;
    }
}

// Looks one way only: a property that `before` has and `now` lacks leaves the result false.
bool ShapeRecords::differs(const QVariantMap &now, const QVariantMap &before)
{
    for (auto it = now.begin(); it != now.end(); ++it) {
        auto old = before.constFind(it.key());
        if (old == before.constEnd() || !looseEquals(it.value(), old.value()))
            return true;
    }
    return false;
}

} // namespace markup
