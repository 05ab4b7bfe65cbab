/*
 * Converts Values to JSON and back without losing their AMF types: what JSON cannot tell apart is
 * wrapped in an object whose key is a type tag. toJson() recurses over a Value; Reader does the
 * reverse, with value() sorting by JSON kind, object() handling references and typed() decoding
 * the tags. With a JsonReferences, both sides number compound values in the order they begin, and
 * a repeated one becomes {"ref": n}. The two sides must therefore visit parts in the same order,
 * or the numbers would name different values.
 */
#include "AmfJson.h"

#include <QJsonArray>
#include <QHash>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace amf {

namespace {

// JSON numbers have no NaN or infinities, and the sign of a negative zero is easily lost, so these
// travel as strings that Reader::numberOf() turns back.
QJsonValue number(double d)
{
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0 && std::signbit(d)) return QStringLiteral("-0");
    return d;
}

QJsonObject tagged(const char *tag, QJsonValue v)
{
    return QJsonObject{{QLatin1String(tag), std::move(v)}};
}

// Writes a list of pairs instead of a JSON object, because QJsonObject sorts its keys and keeps
// one value per key, which would lose the order of the members.
QJsonArray pairs(const MemberList &members, JsonReferences *refs)
{
    QJsonArray out;
    for (const auto &m : members) out.append(QJsonArray{m.first, toJson(m.second, refs)});
    return out;
}

QJsonArray list(const QList<Value> &items, JsonReferences *refs)
{
    QJsonArray out;
    for (const Value &v : items) out.append(toJson(v, refs));
    return out;
}

const char *vectorTag(Type t)
{
    switch (t) {
    case Type::VectorInt: return "vector-int";
    case Type::VectorUInt: return "vector-uint";
    case Type::VectorDouble: return "vector-double";
    default: return "vector-object";
    }
}

} // namespace

// The reading side's access to a JsonReferences.
class JsonReferenceReader {
public:
    static int count(const JsonReferences &r) { return int(r.m_values.size()); }
    // Takes the next number for a value whose parts are still to be read. Until complete() is
    // called the slot counts towards the range, but find() gives null for it.
    static int reserve(JsonReferences &r)
    {
        r.m_values.append(Value());
        r.m_done.append(false);
        return int(r.m_values.size() - 1);
    }
    static void complete(JsonReferences &r, int slot, const Value &v)
    {
        r.m_values[slot] = v;
        r.m_done[slot] = true;
    }
    // A slot that turned out to hold a scalar: no compound value began there.
    // Nothing was reserved after it, as scalars hold no values.
    static void drop(JsonReferences &r, int slot)
    {
        r.m_values.resize(slot);
        r.m_done.resize(slot);
    }
    // Expects n to be in range; object() checks that first. Null means the value is still being
    // read, so the reference lies inside it.
    static const Value *find(const JsonReferences &r, int n) { return r.m_done[n] ? &r.m_values[n] : nullptr; }
};

namespace {

// Reading side: errors name the JSON path of the bad part.
class Reader {
public:
    explicit Reader(JsonReferences *refs) : m_refs(refs) {}
    base::Expected<Value> value(const QJsonValue &json, const QString &path);

private:
    base::Expected<Value> object(const QJsonObject &o, const QString &path);
    base::Expected<Value> typed(const QJsonObject &o, const QString &path);
    bool members(const QJsonValue &json, const QString &path, Members *out);
    bool items(const QJsonValue &json, const QString &path, QList<Value> *out);
    bool numberOf(const QJsonValue &json, const QString &path, double *out);
    // Keeps the first error only, so the innermost and most exact path survives while the callers
    // unwind. It returns false so that a bool method can return the call directly.
    bool fail(const QString &path, const QString &what)
    {
        if (m_error.isEmpty()) m_error = QStringLiteral("AMF JSON: %1 at %2").arg(what, path.isEmpty() ? "top" : path);
        return false;
    }
    base::Error error() const { return base::Error{m_error}; }

    QString m_error;
    JsonReferences *m_refs; // null: no {"ref": n}, every part its own value
};

// Accepts the strings number() writes as well as real JSON numbers. Any other kind of JSON value
// gives an empty string here and ends in the error.
bool Reader::numberOf(const QJsonValue &json, const QString &path, double *out)
{
    if (json.isDouble()) {
        *out = json.toDouble();
        return true;
    }
    const QString s = json.toString();
    if (s == QLatin1String("NaN")) *out = std::nan("");
    else if (s == QLatin1String("Infinity")) *out = INFINITY;
    else if (s == QLatin1String("-Infinity")) *out = -INFINITY;
    else if (s == QLatin1String("-0")) *out = -0.0;
    else return fail(path, QStringLiteral("not a number"));
    return true;
}

// Appends as it goes, so *out may hold part of the list when this returns false. The cause is then
// already in m_error.
bool Reader::items(const QJsonValue &json, const QString &path, QList<Value> *out)
{
    if (!json.isArray()) return fail(path, QStringLiteral("expected a list"));
    const QJsonArray a = json.toArray();
    out->reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Paths grow on the way down: a bad int as the second item of a top-level array is
        // reported at ".array[1].int".
        auto v = value(a[i], QStringLiteral("%1[%2]").arg(path).arg(i));
        if (!v) return false;
        out->append(std::move(*v));
    }
    return true;
}

bool Reader::members(const QJsonValue &json, const QString &path, Members *out)
{
    if (!json.isArray()) return fail(path, QStringLiteral("expected a list of [name, value] pairs"));
    const QJsonArray a = json.toArray();
    out->reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        const QJsonArray pair = a[i].toArray();
        if (!a[i].isArray() || pair.size() != 2 || !pair[0].isString()) {
            return fail(at, QStringLiteral("expected a [name, value] pair"));
        }
        auto v = value(pair[1], at + QStringLiteral("[1]"));
        if (!v) return false;
        out->append({pair[0].toString(), std::move(*v)});
    }
    return true;
}

base::Expected<Value> Reader::value(const QJsonValue &json, const QString &path)
{
    switch (json.type()) {
    case QJsonValue::Null: return Value::null();
    case QJsonValue::Bool: return Value(json.toBool());
    case QJsonValue::String: return Value(json.toString());
    case QJsonValue::Object: return object(json.toObject(), path);
    default: break;
    }
    // Reached for bare numbers and lists: a number could be an Int or a Double, and a list could
    // be an array, a vector or a dictionary.
    fail(path, QStringLiteral("plain numbers and lists need a tag ({\"int\": n}, {\"double\": n}, {\"array\": [...]})"));
    return error();
}

base::Expected<Value> Reader::object(const QJsonObject &o, const QString &path)
{
    // Without a table a "ref" key has no meaning, and an object holding nothing else fails in
    // typed() for want of a known tag.
    if (!m_refs)
        return typed(o, path);
    if (o.contains(QLatin1String("ref"))) {
        const QJsonValue j = o[QLatin1String("ref")];
        const double n = j.toDouble(-1);
        const QString at = path + QStringLiteral(".ref");
        // Checked as a double, before the cast to int, since converting a double that does not fit
        // is undefined. With three values so far, 0 to 2 pass, while 3, 1.5 and -1 are refused.
        if (!j.isDouble() || n != std::floor(n) || n < 0 || n >= double(JsonReferenceReader::count(*m_refs))) {
            fail(at, QStringLiteral("reference %1 out of range (%2 compound values so far)")
                         .arg(j.isDouble() ? QString::number(n) : QStringLiteral("?"))
                         .arg(JsonReferenceReader::count(*m_refs)));
            return error();
        }
        const Value *v = JsonReferenceReader::find(*m_refs, int(n));
        if (!v) {
            fail(at, QStringLiteral("reference %1 points into the value that holds it (a cycle, which values cannot hold)").arg(int(n)));
            return error();
        }
        return *v;
    }
    // The slot is taken before the members are read, so numbering follows
    // the order in which values begin, as on the writing side.
    const int slot = JsonReferenceReader::reserve(*m_refs);
    // If this fails, drop() cuts the table back to the slot, which also removes the nested values
    // read after it.
    auto v = typed(o, path);
    if (v && v->payloadId())
        JsonReferenceReader::complete(*m_refs, slot, *v);
    else
        JsonReferenceReader::drop(*m_refs, slot);
    return v;
}

// Tests the tags in a fixed order and decodes the first one present, so an object with two type
// tags is read by the earlier test. Keys such as "zone", "fixed" or "class" only add to a tag and
// have defaults.
base::Expected<Value> Reader::typed(const QJsonObject &o, const QString &path)
{
    auto sub = [&](const char *tag) { return path + QLatin1Char('.') + QLatin1String(tag); };
    // Only the presence of the key counts; toJson() writes true there.
    if (o.contains(QLatin1String("undefined"))) return Value();
    if (o.contains(QLatin1String("int"))) {
        const QJsonValue j = o[QLatin1String("int")];
        const double d = j.toDouble(std::nan(""));
        // The whole-number and range tests come before the cast below, so 1.5 and 2147483648 are
        // refused instead of being changed.
        if (!j.isDouble() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
            fail(sub("int"), QStringLiteral("not a 32-bit integer"));
            return error();
        }
        return Value(int(d));
    }
    double d;
    if (o.contains(QLatin1String("double"))) {
        if (!numberOf(o[QLatin1String("double")], sub("double"), &d)) return error();
        return Value(d);
    }
    if (o.contains(QLatin1String("date"))) {
        if (!numberOf(o[QLatin1String("date")], sub("date"), &d)) return error();
        // A missing zone, or one that is not a number, is read as 0.
        const double zone = o[QLatin1String("zone")].toDouble(0);
        if (zone != std::floor(zone) || zone < -32768 || zone > 32767) {
            fail(sub("zone"), QStringLiteral("not a 16-bit integer"));
            return error();
        }
        return Value::date(d, qint16(zone));
    }
    for (const char *tag : {"xml", "xmldocument", "bytes"}) {
        if (!o.contains(QLatin1String(tag))) continue;
        const QJsonValue j = o[QLatin1String(tag)];
        if (!j.isString()) {
            fail(sub(tag), QStringLiteral("expected a string"));
            return error();
        }
        // tag[3] is the end of "xml" but the 'd' of "xmldocument", which tells the two apart.
        if (tag[0] == 'x') return tag[3] ? Value::xmlDocument(j.toString()) : Value::xml(j.toString());
        // The strict option is needed because by default Qt skips characters that are not base64
        // and returns what is left.
        auto bytes = QByteArray::fromBase64Encoding(j.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) {
            fail(sub(tag), QStringLiteral("not base64"));
            return error();
        }
        return Value::bytes(*bytes);
    }
    if (o.contains(QLatin1String("array"))) {
        QList<Value> dense;
        Members keyed;
        // Items are read before keyed members, as toJson() writes them, so that both sides number
        // the compounds inside alike.
        if (!items(o[QLatin1String("array")], sub("array"), &dense)) return error();
        if (o.contains(QLatin1String("keyed")) && !members(o[QLatin1String("keyed")], sub("keyed"), &keyed)) {
            return error();
        }
        Value v = Value::list(std::move(dense));
        if (!keyed.isEmpty()) v.setMembers(std::move(keyed));
        return v;
    }
    if (o.contains(QLatin1String("ecma"))) {
        Members m;
        if (!members(o[QLatin1String("ecma")], sub("ecma"), &m)) return error();
        return Value::ecmaArray(std::move(m));
    }
    if (o.contains(QLatin1String("object"))) {
        Value v = Value::record(o[QLatin1String("class")].toString());
        Members m;
        if (!members(o[QLatin1String("object")], sub("object"), &m)) return error();
        v.setMembers(std::move(m));
        // Taken from the value once it has its members, so the sealed count is checked against
        // what the record holds.
        const int count = int(v.members().size());
        // The defaults follow the class name: a record without one is dynamic with nothing sealed,
        // and a named one is not dynamic and has all its members sealed. Two members and a class
        // name thus give sealed = 2.
        const bool dynamic = o[QLatin1String("dynamic")].toBool(v.className().isEmpty());
        const double sealed = o[QLatin1String("sealed")].toDouble(v.className().isEmpty() ? 0 : count);
        if (sealed != std::floor(sealed) || sealed < 0 || sealed > count) {
            fail(sub("sealed"), QStringLiteral("sealed count outside 0..%1").arg(count));
            return error();
        }
        v.setTraits(dynamic, int(sealed));
        v.setExternalizable(o[QLatin1String("externalizable")].toBool(false));
        return v;
    }
    for (Type t : {Type::VectorInt, Type::VectorUInt, Type::VectorDouble, Type::VectorObject}) {
        const QLatin1String tag(vectorTag(t));
        if (!o.contains(tag)) continue;
        const bool fixed = o[QLatin1String("fixed")].toBool(false);
        QList<Value> out;
        // Items of an object vector are full tagged values. The numeric vectors below hold bare
        // numbers, since the vector's tag already gives their type.
        if (t == Type::VectorObject) {
            if (!items(o[tag], sub(vectorTag(t)), &out)) return error();
            return Value::vector(t, std::move(out), fixed, o[QLatin1String("class")].toString());
        }
        const QJsonArray a = o[tag].toArray();
        if (!o[tag].isArray()) {
            fail(sub(vectorTag(t)), QStringLiteral("expected a list"));
            return error();
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString at = QStringLiteral("%1[%2]").arg(sub(vectorTag(t))).arg(i);
            if (!numberOf(a[i], at, &d)) return error();
            if (t == Type::VectorDouble) {
                out.append(Value(d));
                continue;
            }
            const double lo = t == Type::VectorInt ? -2147483648.0 : 0, hi = t == Type::VectorInt ? 2147483647.0 : 4294967295.0;
            // Also refuses the special numbers that numberOf() lets through: NaN differs from its
            // own floor, and the infinities lie outside the bounds.
            if (d != std::floor(d) || d < lo || d > hi) {
                fail(at, QStringLiteral("outside the range of the vector's integers"));
                return error();
            }
            // An unsigned item above the int range is kept as a Double: 3000000000 would not fit
            // the cast.
            out.append(d <= 2147483647.0 ? Value(int(d)) : Value(d));
        }
        return Value::vector(t, std::move(out), fixed);
    }
    if (o.contains(QLatin1String("dictionary"))) {
        const QJsonValue j = o[QLatin1String("dictionary")];
        if (!j.isArray()) {
            fail(sub("dictionary"), QStringLiteral("expected a list of [key, value] pairs"));
            return error();
        }
        QList<std::pair<Value, Value>> entries;
        const QJsonArray a = j.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString at = QStringLiteral("%1[%2]").arg(sub("dictionary")).arg(i);
            const QJsonArray pair = a[i].toArray();
            if (pair.size() != 2) {
                fail(at, QStringLiteral("expected a [key, value] pair"));
                return error();
            }
            // The key is read before the value because either may take reference slots, and
            // toJson() numbers them in that order.
            auto k = value(pair[0], at + QStringLiteral("[0]"));
            if (!k) return error();
            auto v = value(pair[1], at + QStringLiteral("[1]"));
            if (!v) return error();
            entries.append({std::move(*k), std::move(*v)});
        }
        return Value::dictionary(std::move(entries), o[QLatin1String("weak")].toBool(false));
    }
    fail(path, QStringLiteral("no known type tag"));
    return error();
}

} // namespace

namespace {

// Counts the values in the tree as if each shared payload were written out wherever it appears,
// yet walks each payload once by remembering its count. A list holding one 10-item list of nulls
// ten times counts 1 + 10 * 11 = 111. With a limit of 50 the sum goes 1, 12, 23, 34, 45, 56, stops
// there and is returned as 51.
qsizetype expanded(const Value &v, qsizetype limit, QHash<const void *, qsizetype> *seen)
{
    const void *id = v.payloadId();
    if (!id) return 1;
    if (auto it = seen->constFind(id); it != seen->constEnd()) return it.value();
    qsizetype n = 1;
    auto add = [&](const Value &child) {
        // Once past the limit nothing more is added, which bounds both the work and the size of
        // the sum.
        if (n <= limit) n += expanded(child, limit, seen);
    };
    for (const Value &item : v.items()) add(item);
    for (const auto &m : v.members()) add(m.second);
    for (const auto &e : v.entries()) {
        add(e.first);
        add(e.second);
    }
    // limit + 1 stands for any larger count. The capped number is also what is remembered for the
    // payload.
    n = std::min(n, limit + 1);
    seen->insert(id, n);
    return n;
}

} // namespace

// A result above limit says only that the limit was passed; up to the limit the count is exact.
// The memory of seen payloads lasts for this call alone.
qsizetype expandedSize(const Value &v, qsizetype limit)
{
    QHash<const void *, qsizetype> seen;
    return expanded(v, limit, &seen);
}

QJsonValue toJson(const Value &v)
{
    // Without a table, shared payloads are written out in full at every place they appear.
    return toJson(v, nullptr);
}

QJsonValue toJson(const Value &v, JsonReferences *refs)
{
    // The number is given before the parts are converted, so an outer value comes before those
    // inside it: a list that begins with another list is 0 and the inner one 1. Scalars without a
    // payload id take no number, which matches the slot that object() drops on reading.
    if (const void *id = refs ? v.payloadId() : nullptr) {
        if (auto it = refs->m_ids.constFind(id); it != refs->m_ids.constEnd())
            return tagged("ref", it.value());
        refs->m_ids.insert(id, refs->m_next++);
    }
    switch (v.type()) {
    case Type::Undefined: return tagged("undefined", true);
    case Type::Null: return QJsonValue::Null;
    case Type::Bool: return v.toBool();
    case Type::Int: return tagged("int", qint64(v.toInt()));
    case Type::Double: return tagged("double", number(v.toDouble()));
    case Type::String: return v.toString();
    case Type::Date: {
        QJsonObject o = tagged("date", number(v.toDate().ms));
        o.insert(QLatin1String("zone"), v.toDate().timezone);
        return o;
    }
    case Type::Xml: return tagged("xml", v.toString());
    case Type::XmlDocument: return tagged("xmldocument", v.toString());
    case Type::ByteArray: return tagged("bytes", QString::fromLatin1(v.toBytes().toBase64()));
    case Type::Array: {
        if (v.isEcma()) return tagged("ecma", pairs(v.members(), refs));
        QJsonObject o = tagged("array", list(v.items(), refs));
        if (!v.members().isEmpty()) o.insert(QLatin1String("keyed"), pairs(v.members(), refs));
        return o;
    }
    case Type::Object: {
        QJsonObject o = tagged("object", pairs(v.members(), refs));
        o.insert(QLatin1String("class"), v.className());
        // The three trait fields are written even where they equal the reader's defaults, so
        // reading does not depend on the class name to restore them.
        o.insert(QLatin1String("sealed"), v.sealedCount());
        o.insert(QLatin1String("dynamic"), v.isDynamic());
        o.insert(QLatin1String("externalizable"), v.isExternalizable());
        return o;
    }
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject: {
        QJsonArray items;
        for (const Value &item : v.items()) {
            // Numbers go in without a tag, though NaN, the infinities and negative zero still
            // become strings through number().
            items.append(v.type() == Type::VectorObject ? toJson(item, refs) : number(item.toDouble()));
        }
        QJsonObject o = tagged(vectorTag(v.type()), items);
        o.insert(QLatin1String("fixed"), v.isFixedVector());
        if (v.type() == Type::VectorObject) o.insert(QLatin1String("class"), v.className());
        return o;
    }
    case Type::Dictionary: {
        QJsonArray entries;
        // The braces make the key convert before the value, as list initialisation runs left to
        // right. The numbering of references relies on it.
        for (const auto &e : v.entries()) entries.append(QJsonArray{toJson(e.first, refs), toJson(e.second, refs)});
        QJsonObject o = tagged("dictionary", entries);
        o.insert(QLatin1String("weak"), v.weakKeys());
        return o;
    }
    }
    return QJsonValue::Null;
}

base::Expected<Value> fromJson(const QJsonValue &json)
{
    return Reader(nullptr).value(json, QString());
}

base::Expected<Value> fromJson(const QJsonValue &json, JsonReferences *refs)
{
    // Each call has a fresh Reader, and so a fresh error, but the slots in refs stay. A later call
    // with the same table continues the numbering and can refer to values read earlier.
    return Reader(refs).value(json, QString());
}

} // namespace amf
