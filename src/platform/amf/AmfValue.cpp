#include "AmfValue.h"

#include <QStringList>
#include <cmath>

namespace amf {

namespace {
const Value &undefinedRef()
{
    static const Value v;
    return v;
}
const Members &emptyMembers()
{
    static const Members m;
    return m;
}
const QList<Value> &emptyItems()
{
    static const QList<Value> l;
    return l;
}
} // namespace

QString typeName(Type t)
{
    switch (t) {
    case Type::Undefined: return QStringLiteral("undefined");
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return QStringLiteral("bool");
    case Type::Int: return QStringLiteral("int");
    case Type::Double: return QStringLiteral("double");
    case Type::String: return QStringLiteral("string");
    case Type::Date: return QStringLiteral("date");
    case Type::Xml: return QStringLiteral("xml");
    case Type::XmlDocument: return QStringLiteral("xmldoc");
    case Type::ByteArray: return QStringLiteral("bytes");
    case Type::Array: return QStringLiteral("array");
    case Type::Object: return QStringLiteral("object");
    case Type::VectorInt: return QStringLiteral("vector-int");
    case Type::VectorUInt: return QStringLiteral("vector-uint");
    case Type::VectorDouble: return QStringLiteral("vector-double");
    case Type::VectorObject: return QStringLiteral("vector-object");
    case Type::Dictionary: return QStringLiteral("dictionary");
    }
    return QStringLiteral("?");
}

Value Value::date(double msSinceEpoch, qint16 timezone)
{
    Value v;
    v.m_v = DateValue{msSinceEpoch, timezone};
    return v;
}

Value Value::date(const QDateTime &dt)
{
    return date(double(dt.toMSecsSinceEpoch()));
}

Value Value::xml(const QString &text)
{
    Value v;
    v.m_v = XmlText{text, false};
    return v;
}

Value Value::xmlDocument(const QString &text)
{
    Value v;
    v.m_v = XmlText{text, true};
    return v;
}

Value Value::bytes(const QByteArray &data)
{
    Value v;
    v.m_v = data;
    return v;
}

Value Value::list(QList<Value> items)
{
    auto k = std::make_shared<Keyed>();
    k->kind = Type::Array;
    k->dense = std::move(items);
    Value v;
    v.m_v = std::move(k);
    return v;
}

Value Value::ecmaArray(Members members)
{
    auto k = std::make_shared<Keyed>();
    k->kind = Type::Array;
    k->ecma = true;
    k->members = std::move(members);
    Value v;
    v.m_v = std::move(k);
    return v;
}

Value Value::record(const QString &className)
{
    auto k = std::make_shared<Keyed>();
    k->className = className;
    if (!className.isEmpty()) {
        k->dynamic = false;
    }
    Value v;
    v.m_v = std::move(k);
    return v;
}

Value Value::record(std::initializer_list<Member> members, const QString &className)
{
    Value v = record(className);
    auto *k = v.keyedMut();
    k->members = Members(members);
    if (!className.isEmpty()) {
        k->sealedCount = int(k->members.size());
    }
    return v;
}

Value Value::vector(Type type, QList<Value> items, bool fixed, const QString &className)
{
    auto d = std::make_shared<Vec>();
    d->kind = type;
    d->fixed = fixed;
    d->className = className;
    d->items = std::move(items);
    Value v;
    v.m_v = std::move(d);
    return v;
}

Value Value::dictionary(QList<std::pair<Value, Value>> entries, bool weakKeys)
{
    auto d = std::make_shared<Dict>();
    d->weakKeys = weakKeys;
    d->entries = std::move(entries);
    Value v;
    v.m_v = std::move(d);
    return v;
}

Value Value::arrayCollection(QList<Value> items)
{
    Value v = record({{QStringLiteral("source"), list(std::move(items))}}, QLatin1String(kArrayCollection));
    v.setExternalizable(true);
    v.setTraits(false, 0);
    return v;
}

Value Value::objectProxy(Value object)
{
    Value v = record({{QStringLiteral("object"), std::move(object)}}, QLatin1String(kObjectProxy));
    v.setExternalizable(true);
    v.setTraits(false, 0);
    return v;
}

Type Value::type() const
{
    switch (m_v.index()) {
    case 0: return Type::Undefined;
    case 1: return Type::Null;
    case 2: return Type::Bool;
    case 3: return Type::Int;
    case 4: return Type::Double;
    case 5: return Type::String;
    case 6: return Type::Date;
    case 7: return std::get<XmlText>(m_v).document ? Type::XmlDocument : Type::Xml;
    case 8: return Type::ByteArray;
    case 9: return std::get<std::shared_ptr<Keyed>>(m_v)->kind;
    case 10: return std::get<std::shared_ptr<Vec>>(m_v)->kind;
    case 11: return Type::Dictionary;
    }
    return Type::Undefined;
}

bool Value::isVector() const { return m_v.index() == 10; }

const Value::Keyed *Value::keyed() const
{
    if (auto p = std::get_if<std::shared_ptr<Keyed>>(&m_v)) {
        return p->get();
    }
    return nullptr;
}

Value::Keyed *Value::keyedMut()
{
    auto p = std::get_if<std::shared_ptr<Keyed>>(&m_v);
    if (!p) {
        return nullptr;
    }
    if (p->use_count() > 1) {
        *p = std::make_shared<Keyed>(**p);
    }
    return p->get();
}

const Value::Vec *Value::vec() const
{
    if (auto p = std::get_if<std::shared_ptr<Vec>>(&m_v)) {
        return p->get();
    }
    return nullptr;
}

Value::Vec *Value::vecMut()
{
    auto p = std::get_if<std::shared_ptr<Vec>>(&m_v);
    if (!p) {
        return nullptr;
    }
    if (p->use_count() > 1) {
        *p = std::make_shared<Vec>(**p);
    }
    return p->get();
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Int: return std::get<qint32>(m_v) != 0;
    case Type::Double: {
        const double d = std::get<double>(m_v);
        return d != 0 && !std::isnan(d);
    }
    case Type::String: {
        const QString &s = std::get<QString>(m_v);
        if (s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        return true;
    }
    case Type::Undefined:
    case Type::Null: return false;
    default: return true;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Int: return std::get<qint32>(m_v);
    case Type::Double: return std::get<double>(m_v);
    case Type::String: {
        bool ok = false;
        const double d = std::get<QString>(m_v).trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    case Type::Date: return std::get<DateValue>(m_v).ms;
    default: return 0;
    }
}

qint64 Value::toInt() const
{
    if (type() == Type::Int) {
        return std::get<qint32>(m_v);
    }
    const double d = toDouble();
    if (std::isnan(d) || std::isinf(d)) {
        return 0;
    }
    if (d >= 9.2e18 || d <= -9.2e18) {
        return 0;
    }
    return qint64(d);
}

QString Value::toString() const
{
    switch (type()) {
    case Type::String: return std::get<QString>(m_v);
    case Type::Xml:
    case Type::XmlDocument: return std::get<XmlText>(m_v).text;
    case Type::Bool: return std::get<bool>(m_v) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int: return QString::number(std::get<qint32>(m_v));
    case Type::Double: {
        const double d = std::get<double>(m_v);
        if (std::isnan(d)) return QStringLiteral("NaN");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case Type::Null: return QStringLiteral("null");
    case Type::Undefined: return QString();
    default: return QString();
    }
}

QByteArray Value::toBytes() const
{
    if (auto p = std::get_if<QByteArray>(&m_v)) {
        return *p;
    }
    return {};
}

DateValue Value::toDate() const
{
    if (auto p = std::get_if<DateValue>(&m_v)) {
        return *p;
    }
    return {};
}

QDateTime Value::toDateTime() const
{
    if (auto p = std::get_if<DateValue>(&m_v)) {
        if (std::isnan(p->ms) || std::fabs(p->ms) > 8.64e15) {
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(p->ms), Qt::UTC);
    }
    return {};
}

const Value &Value::get(QStringView key) const
{
    if (const Keyed *k = keyed()) {
        for (const auto &m : k->members) {
            if (m.first == key) {
                return m.second;
            }
        }
    }
    return undefinedRef();
}

bool Value::contains(QStringView key) const
{
    if (const Keyed *k = keyed()) {
        for (const auto &m : k->members) {
            if (m.first == key) {
                return true;
            }
        }
    }
    return false;
}

Value &Value::set(const QString &key, Value v)
{
    if (!keyed()) {
        *this = record();
    }
    Keyed *k = keyedMut();
    for (auto &m : k->members) {
        if (m.first == key) {
            m.second = std::move(v);
            return m.second;
        }
    }
    k->members.append({key, std::move(v)});
    return k->members.last().second;
}

bool Value::remove(QStringView key)
{
    if (!keyed()) {
        return false;
    }
    Keyed *k = keyedMut();
    for (qsizetype i = 0; i < k->members.size(); ++i) {
        if (k->members[i].first == key) {
            if (i < k->sealedCount) {
                --k->sealedCount;
            }
            k->members.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList Value::keys() const
{
    QStringList out;
    for (const auto &m : members()) {
        out.append(m.first);
    }
    return out;
}

const Members &Value::members() const
{
    if (const Keyed *k = keyed()) {
        return k->members;
    }
    return emptyMembers();
}

Members &Value::membersRef()
{
    if (!keyed()) {
        *this = record();
    }
    return keyedMut()->members;
}

const void *Value::payloadId() const
{
    switch (m_v.index()) {
    case 9: return std::get<std::shared_ptr<Keyed>>(m_v).get();
    case 10: return std::get<std::shared_ptr<Vec>>(m_v).get();
    case 11: return std::get<std::shared_ptr<Dict>>(m_v).get();
    }
    return nullptr;
}

QString Value::className() const
{
    if (const Keyed *k = keyed()) {
        return k->className;
    }
    if (const Vec *v = vec()) {
        return v->className;
    }
    return {};
}

void Value::setClassName(const QString &name)
{
    if (Keyed *k = keyedMut()) {
        k->className = name;
    } else if (Vec *v = vecMut()) {
        v->className = name;
    }
}

bool Value::isDynamic() const
{
    const Keyed *k = keyed();
    return k ? k->dynamic : false;
}

int Value::sealedCount() const
{
    const Keyed *k = keyed();
    return k ? k->sealedCount : 0;
}

void Value::setTraits(bool dynamic, int sealedCount)
{
    if (Keyed *k = keyedMut()) {
        k->dynamic = dynamic;
        k->sealedCount = sealedCount;
    }
}

bool Value::isExternalizable() const
{
    const Keyed *k = keyed();
    return k ? k->externalizable : false;
}

void Value::setExternalizable(bool ext)
{
    if (Keyed *k = keyedMut()) {
        k->externalizable = ext;
    }
}

bool Value::isEcma() const
{
    const Keyed *k = keyed();
    return k ? k->ecma : false;
}

int Value::size() const
{
    return int(items().size());
}

const Value &Value::at(int i) const
{
    const auto &l = items();
    if (i < 0 || i >= l.size()) {
        return undefinedRef();
    }
    return l[i];
}

Value &Value::append(Value v)
{
    if (!keyed() && !vec()) {
        *this = list();
    }
    QList<Value> &l = itemsRef();
    l.append(std::move(v));
    return l.last();
}

const QList<Value> &Value::items() const
{
    if (const Keyed *k = keyed()) {
        if (k->kind == Type::Array) {
            return k->dense;
        }
        return emptyItems();
    }
    if (const Vec *v = vec()) {
        return v->items;
    }
    return emptyItems();
}

QList<Value> &Value::itemsRef()
{
    if (Vec *v = vecMut()) {
        return v->items;
    }
    if (!keyed()) {
        *this = list();
    }
    Keyed *k = keyedMut();
    k->kind = Type::Array;
    return k->dense;
}

bool Value::isFixedVector() const
{
    const Vec *v = vec();
    return v ? v->fixed : false;
}

const QList<std::pair<Value, Value>> &Value::entries() const
{
    static const QList<std::pair<Value, Value>> none;
    if (auto p = std::get_if<std::shared_ptr<Dict>>(&m_v)) {
        return (*p)->entries;
    }
    return none;
}

bool Value::weakKeys() const
{
    if (auto p = std::get_if<std::shared_ptr<Dict>>(&m_v)) {
        return (*p)->weakKeys;
    }
    return false;
}

const Value &Value::unwrapped() const
{
    const Keyed *k = keyed();
    if (k && k->externalizable &&
        (k->className == QLatin1String(kArrayCollection) || k->className == QLatin1String(kObjectProxy) ||
         k->className == QLatin1String(kArrayList)) &&
        k->members.size() == 1) {
        return k->members.first().second;
    }
    return *this;
}

bool Value::operator==(const Value &o) const
{
    if (m_v.index() != o.m_v.index()) {
        return false;
    }
    switch (m_v.index()) {
    case 0:
    case 1: return true;
    case 2: return std::get<bool>(m_v) == std::get<bool>(o.m_v);
    case 3: return std::get<qint32>(m_v) == std::get<qint32>(o.m_v);
    case 4: {
        const double a = std::get<double>(m_v), b = std::get<double>(o.m_v);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    case 5: return std::get<QString>(m_v) == std::get<QString>(o.m_v);
    case 6: {
        const auto &a = std::get<DateValue>(m_v), &b = std::get<DateValue>(o.m_v);
        // An invalid date (NaN) is one value, whatever bits the NaN has.
        return (a.ms == b.ms || (std::isnan(a.ms) && std::isnan(b.ms))) && a.timezone == b.timezone;
    }
    case 7: {
        const auto &a = std::get<XmlText>(m_v), &b = std::get<XmlText>(o.m_v);
        return a.document == b.document && a.text == b.text;
    }
    case 8: return std::get<QByteArray>(m_v) == std::get<QByteArray>(o.m_v);
    case 9: {
        const Keyed &a = *std::get<std::shared_ptr<Keyed>>(m_v), &b = *std::get<std::shared_ptr<Keyed>>(o.m_v);
        return a.kind == b.kind && a.className == b.className && a.ecma == b.ecma &&
               a.externalizable == b.externalizable && a.dense == b.dense && a.members == b.members;
    }
    case 10: {
        const Vec &a = *std::get<std::shared_ptr<Vec>>(m_v), &b = *std::get<std::shared_ptr<Vec>>(o.m_v);
        return a.kind == b.kind && a.fixed == b.fixed && a.className == b.className && a.items == b.items;
    }
    case 11: {
        const Dict &a = *std::get<std::shared_ptr<Dict>>(m_v), &b = *std::get<std::shared_ptr<Dict>>(o.m_v);
        return a.weakKeys == b.weakKeys && a.entries == b.entries;
    }
    }
    return false;
}

QString Value::debugString() const
{
    switch (type()) {
    case Type::Undefined: return QStringLiteral("undefined");
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return toString();
    case Type::Int: return toString() + QLatin1Char('i');
    case Type::Double: return toString() + QLatin1Char('d');
    case Type::String: return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Type::Date: return QStringLiteral("date(%1)").arg(toDate().ms, 0, 'f', 0);
    case Type::Xml: return QStringLiteral("xml(%1)").arg(toString());
    case Type::XmlDocument: return QStringLiteral("xmldoc(%1)").arg(toString());
    case Type::ByteArray: return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(toBytes().toHex()));
    case Type::Dictionary: {
        QStringList parts;
        for (const auto &e : entries()) {
            parts << e.first.debugString() + QStringLiteral(" => ") + e.second.debugString();
        }
        return QStringLiteral("dict{") + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default: break;
    }
    QStringList parts;
    for (const auto &v : items()) {
        parts << v.debugString();
    }
    for (const auto &m : members()) {
        parts << m.first + QStringLiteral(": ") + m.second.debugString();
    }
    const QString cls = className().isEmpty() ? QString() : className() + QLatin1Char(' ');
    const bool listy = type() != Type::Object;
    return cls + (listy ? QLatin1Char('[') : QLatin1Char('{')) + parts.join(QStringLiteral(", ")) +
           (listy ? QLatin1Char(']') : QLatin1Char('}'));
}

} // namespace amf
