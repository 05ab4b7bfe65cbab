/*
 * A value is a small tagged word plus a payload, either a number held in place or a pointer to a
 * counted buffer or block. Copies share payloads through share() and release(), and changes go
 * through keyedMut() or vecMut(), which first give the value a payload of its own. Arrays and
 * records use one kind of block, whose names sit in a Shape that several records can share while
 * the values sit in a parallel list or directly behind the block. Names and values must therefore
 * keep the same length and order through every change. Reads with the wrong type give an empty or
 * undefined result instead of failing.
 */
#include "AmfValue.h"

#include <algorithm>

#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace amf {

namespace {
// Lookups return references, so a miss needs a value that outlives the call; this one serves every
// failed get() and at().
const Value &undefinedRef()
{
    static const Value v;
    return v;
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
    // The switch has no default, which lets a compiler warn when a new type lacks a name here.
    return QStringLiteral("?");
}

static_assert(sizeof(Value) == 16, "a value is an 8-byte payload and its length, tag and one more word");

// Counts one more holder of the payload and is the counterpart of release(). Empty text and byte
// arrays have no buffer, hence the null check; tags missing here keep their content in the value
// itself.
void Value::share()
{
    switch (tag()) {
    case Tag::String:
    case Tag::Xml:
    case Tag::XmlDocument:
    case Tag::Bytes:
        if (m_data) m_data->ref();
        break;
    case Tag::Keyed: m_keyed->refs.ref(); break;
    case Tag::Vec: m_vec->refs.ref(); break;
    case Tag::Dict: m_dict->refs.ref(); break;
    case Tag::Boxed: m_box->refs.ref(); break;
    default: break;
    }
}

// Takes over the string's buffer without copying the characters where it can: the value keeps the
// buffer header, the length and the offset of the first character. Text that doesn't fit this form
// goes whole into a Box, with its real tag kept in the aux word.
void Value::adoptText(QString &&s, Tag t)
{
    QString::DataPointer &dp = s.data_ptr();
    if (dp.size == 0) {
        // Null and empty stay apart (m_aux 0 and 1).
        setMeta(t, 0, s.isNull() ? 0 : 1);
        return;
    }
    // Only a buffer with a header has a reference count to share. dp refers into s, so after this
    // assignment it sees the new buffer.
    if (!dp.d_ptr()) s = QString(s.constData(), s.size()); // static or raw data: a copy in storage
    // Distance in bytes from the header to the first character. It has to be stored because a
    // string's text need not begin right after its header, and text() needs the exact start to
    // rebuild the string.
    const quintptr offset = quintptr(dp.data()) - quintptr(dp.d_ptr());
    if (quint64(dp.size) > kMaxLength || offset > 0xffffffffu) {
        auto *box = new Box;
        box->text = std::move(s);
        m_box = box;
        setMeta(Tag::Boxed, 0, quint32(t));
        return;
    }
    m_data = dp.d_ptr();
    setMeta(t, quint64(dp.size), quint32(offset));
    // The reference that s held now belongs to this value. Without clearing these fields the
    // destructor of s would drop it and the buffer could be freed while still in use.
    dp.d = nullptr;
    dp.ptr = nullptr;
    dp.size = 0;
}

// Works as adoptText() does, including the split between null and empty and the Box for what
// doesn't fit, but for char buffers, which release() must free with a different element type.
void Value::adoptBytes(QByteArray &&b)
{
    QByteArray::DataPointer &dp = b.data_ptr();
    if (dp.size == 0) {
        setMeta(Tag::Bytes, 0, b.isNull() ? 0 : 1);
        return;
    }
    if (!dp.d_ptr()) b = QByteArray(b.constData(), b.size());
    const quintptr offset = quintptr(dp.data()) - quintptr(dp.d_ptr());
    if (quint64(dp.size) > kMaxLength || offset > 0xffffffffu) {
        auto *box = new Box;
        box->bytes = std::move(b);
        m_box = box;
        setMeta(Tag::Boxed, 0, quint32(Tag::Bytes));
        return;
    }
    m_data = dp.d_ptr();
    setMeta(Tag::Bytes, quint64(dp.size), quint32(offset));
    dp.d = nullptr;
    dp.ptr = nullptr;
    dp.size = 0;
}

// Builds a QString over the same buffer, so no characters are copied. For text without a buffer,
// aux tells an empty string (1) from a null one (0).
QString Value::text() const
{
    if (tag() == Tag::Boxed) return m_box->text;
    if (!m_data) return aux() ? QString::fromRawData(reinterpret_cast<const QChar *>(u""), 0) : QString();
    // The data pointer built below takes over a reference without adding one, so it has to be
    // counted here first.
    m_data->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(m_data),
                                        static_cast<char16_t *>(const_cast<void *>(firstElement())), length()));
}

// Drops this value's hold and frees the payload when it was the last one. Text and bytes are
// deallocated as Qt array data of their element type, the other payloads are deleted as objects.
void Value::release()
{
    switch (tag()) {
    case Tag::String:
    case Tag::Xml:
    case Tag::XmlDocument:
        if (m_data && !m_data->deref()) QTypedArrayData<char16_t>::deallocate(m_data);
        break;
    case Tag::Bytes:
        if (m_data && !m_data->deref()) QTypedArrayData<char>::deallocate(m_data);
        break;
    case Tag::Keyed:
        if (!m_keyed->refs.deref()) delete m_keyed;
        break;
    case Tag::Vec:
        if (!m_vec->refs.deref()) delete m_vec;
        break;
    case Tag::Dict:
        if (!m_dict->refs.deref()) delete m_dict;
        break;
    case Tag::Boxed:
        if (!m_box->refs.deref()) delete m_box;
        break;
    default: break;
    }
    m_meta = 0;
}

// Wraps a new payload and takes over its first reference, so callers must not count it again. The
// else branch takes what is left, a Dict.
template <typename T>
Value Value::holding(Tag tag, T *payload)
{
    Value v;
    if constexpr (std::is_same_v<T, Keyed>) v.m_keyed = payload;
    else if constexpr (std::is_same_v<T, Vec>) v.m_vec = payload;
    else v.m_dict = payload;
    v.setTag(tag);
    return v;
}

Value Value::date(double msSinceEpoch, qint16 timezone)
{
    Value v;
    v.m_double = msSinceEpoch;
    // The zone goes through quint16 so that a negative one doesn't spread into the upper aux bits:
    // -60 is stored as 65476, and toDate() turns it back into -60.
    v.setMeta(Tag::Date, 0, quint16(timezone));
    return v;
}

Value Value::date(const QDateTime &dt)
{
    return date(double(dt.toMSecsSinceEpoch()));
}

Value Value::xml(const QString &text)
{
    Value v;
    // The temporary QString adds a reference to the caller's buffer, and adoptText() takes that
    // one, so the caller's string stays intact.
    v.adoptText(QString(text), Tag::Xml);
    return v;
}

Value Value::xmlDocument(const QString &text)
{
    Value v;
    v.adoptText(QString(text), Tag::XmlDocument);
    return v;
}

Value Value::bytes(const QByteArray &data)
{
    Value v;
    v.adoptBytes(QByteArray(data));
    return v;
}

Value Value::list(QList<Value> items)
{
    auto *k = new Keyed;
    k->kind = Type::Array;
    // An empty list gets no Lists allocation; dense() answers with the shared empty list instead.
    if (!items.isEmpty()) k->denseRef() = std::move(items);
    return holding(Tag::Keyed, k);
}

Value Value::ecmaArray(Members members)
{
    auto *k = new Keyed;
    k->kind = Type::Array;
    k->ecma = true;
    Value v = holding(Tag::Keyed, k);
    v.setMembers(std::move(members));
    return v;
}

Value Value::record(const QString &className)
{
    auto *k = new Keyed;
    if (!className.isEmpty()) {
        k->setClassName(className);
        k->dynamic = false;
    }
    return holding(Tag::Keyed, k);
}

// Names and values are parallel: values[i] belongs to names[i]. A class name makes the record
// non-dynamic; without one the default stays.
Value Value::record(const QString &className, QList<QString> names, QList<Value> values)
{
    Q_ASSERT(names.size() == values.size());
    auto *k = new Keyed;
    if (!className.isEmpty()) {
        k->setClassName(className);
        k->dynamic = false;
    }
    if (!names.isEmpty()) k->namesRef() = std::move(names);
    if (!values.isEmpty()) k->valuesRef() = std::move(values);
    return holding(Tag::Keyed, k);
}

// Puts the values in the same allocation as the Keyed, directly behind it, which saves a separate
// list. The values are moved out bytewise: afterwards the record owns them, and the caller must
// treat the source as raw memory and not destroy them. The array must hold names.size() values.
Value Value::record(const QString &className, QList<QString> names, Value *values)
{
    const qsizetype n = names.size();
    // Keeps the byte size of the values within 32 bits, so that the count fits ownValues: with
    // 16-byte values at most 134217727 are accepted. It runs before anything is moved.
    if (n > std::numeric_limits<qint32>::max() / qsizetype(sizeof(Value))) throw std::bad_alloc();
    void *block = ::operator new(sizeof(Keyed) + size_t(n) * sizeof(Value));
    auto *k = new (block) Keyed;
    Value *own = k->ownBlock();
    // A plain byte copy skips share(), so the reference counts stay right only because the source
    // gives its values up.
    if (n) std::memcpy(static_cast<void *>(own), static_cast<const void *>(values), size_t(n) * sizeof(Value));
    k->ownValues = qint32(n);
    if (!className.isEmpty()) {
        k->setClassName(className);
        k->dynamic = false;
    }
    if (!names.isEmpty()) k->namesRef() = std::move(names);
    k->valuesInBlock = true;
    return holding(Tag::Keyed, k);
}

// Makes another record with the names and class name of like by sharing its Shape, so many records
// of one layout store their names once. values must hold as many entries as like has names, and is
// moved from bytewise as in the overload above.
Value Value::record(const Value &like, Value *values)
{
    const Keyed *o = like.keyed();
    Q_ASSERT(o);
    const qsizetype n = o->names().size();
    void *block = ::operator new(sizeof(Keyed) + size_t(n) * sizeof(Value));
    auto *k = new (block) Keyed;
    if (n) std::memcpy(static_cast<void *>(k->ownBlock()), static_cast<const void *>(values), size_t(n) * sizeof(Value));
    k->ownValues = qint32(n);
    k->valuesInBlock = true;
    k->shareShape(*o);
    // Worked out again from the class name, not copied from like: a record with a class is not
    // dynamic, an anonymous one is.
    k->dynamic = k->className().isEmpty();
    return holding(Tag::Keyed, k);
}

// Used when a shared payload is about to change. The Shape stays shared until a name changes,
// while values in the other block are copied into a list, because a copy made this way has no room
// behind it.
Value::Keyed::Keyed(const Keyed &o)
    : Shared(o), kind(o.kind), dynamic(o.dynamic), externalizable(o.externalizable), ecma(o.ecma),
      valuesInBlock(false), sealedCount(o.sealedCount)
{
    shareShape(o);
    if (o.lists) lists = std::make_unique<Lists>(*o.lists);
    // Values in o's block live only as long as o.
    if (o.valuesInBlock) valuesRef() = QList<Value>(o.ownBlock(), o.ownBlock() + o.ownValues);
}

// Gives a list that can grow. Values still in the block are copied to it on the first call, and
// from then on the list is the one that counts.
QList<Value> &Value::Keyed::valuesRef()
{
    if (!lists) lists = std::make_unique<Lists>();
    if (valuesInBlock) {
        lists->values = QList<Value>(ownBlock(), ownBlock() + ownValues);
        // ownValues stays as it is: the originals remain constructed in the block, and the
        // destructor still has to destroy them.
        valuesInBlock = false;
    }
    return lists->values;
}

const QList<Value> &Value::Keyed::dense() const
{
    return lists ? lists->dense : emptyItems();
}

QList<Value> &Value::Keyed::denseRef()
{
    if (!lists) lists = std::make_unique<Lists>();
    return lists->dense;
}

const QList<QString> &Value::Keyed::names() const
{
    static const QList<QString> none;
    return shape ? shape->names : none;
}

// Detaches the Shape first, so a changed name list doesn't show up in other records of the same
// layout.
QList<QString> &Value::Keyed::namesRef()
{
    return shapeMut()->names;
}

const QString &Value::Keyed::className() const
{
    static const QString none;
    return shape ? shape->className : none;
}

void Value::Keyed::setClassName(const QString &name)
{
    // Setting the same name again would otherwise split a shared Shape for nothing, or create one
    // just to hold an empty name.
    if (className() != name) shapeMut()->className = name;
}

void Value::Keyed::shareShape(const Keyed &o)
{
    // The new Shape is counted before the old one is dropped; if both are the same, the count
    // can't reach zero in between.
    if (o.shape) o.shape->refs.ref();
    if (shape && !shape->refs.deref()) delete shape;
    shape = o.shape;
}

// Returns a Shape that this record may change: a new one if it had none, a copy if others hold it
// too, else the one it has.
Value::Shape *Value::Keyed::shapeMut()
{
    if (!shape) {
        shape = new Shape;
    } else if (shape->refs.loadRelaxed() > 1) {
        auto *own = new Shape(*shape);
        if (!shape->refs.deref()) delete shape;
        shape = own;
    }
    return shape;
}

// The values behind the block were placed in raw memory, so they are destroyed by hand. That
// covers ownValues of them, whether or not valuesRef() has since copied them to a list.
Value::Keyed::~Keyed()
{
    if (shape && !shape->refs.deref()) delete shape;
    Value *own = ownBlock();
    for (qint32 i = 0; i < ownValues; ++i) own[i].~Value();
}

Value Value::record(std::initializer_list<Member> members, const QString &className)
{
    Value v = record(className);
    auto *k = v.keyedMut();
    QList<QString> &names = k->namesRef();
    names.reserve(qsizetype(members.size()));
    QList<Value> &values = k->valuesRef();
    values.reserve(qsizetype(members.size()));
    for (const Member &m : members) {
        names.append(m.first);
        values.append(m.second);
    }
    if (!className.isEmpty()) {
        // With a class name, every member given counts as sealed: two members give a sealedCount
        // of 2. Without one the default count stays.
        k->sealedCount = int(names.size());
    }
    return v;
}

Value Value::vector(Type type, QList<Value> items, bool fixed, const QString &className)
{
    auto *d = new Vec;
    d->kind = type;
    d->fixed = fixed;
    d->className = className;
    d->items = std::move(items);
    return holding(Tag::Vec, d);
}

Value Value::dictionary(QList<std::pair<Value, Value>> entries, bool weakKeys)
{
    auto *d = new Dict;
    d->weakKeys = weakKeys;
    d->entries = std::move(entries);
    return holding(Tag::Dict, d);
}

// Wraps a list as the single member of an externalizable record; unwrapped() undoes this.
Value Value::arrayCollection(QList<Value> items)
{
    Value v = record({{QStringLiteral("source"), list(std::move(items))}}, QLatin1String(kArrayCollection));
    v.setExternalizable(true);
    // record() counted the member as sealed because a class name was given. The count goes back to
    // 0, leaving the member in place.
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

// Boxed text reports the type of what it holds, since textTag() looks through the box. Arrays and
// objects share a tag, so their kind is read from the payload.
Type Value::type() const
{
    switch (textTag()) {
    case Tag::Undefined: return Type::Undefined;
    case Tag::Null: return Type::Null;
    case Tag::Bool: return Type::Bool;
    case Tag::Int: return Type::Int;
    case Tag::Double: return Type::Double;
    case Tag::String: return Type::String;
    case Tag::Date: return Type::Date;
    case Tag::Xml: return Type::Xml;
    case Tag::XmlDocument: return Type::XmlDocument;
    case Tag::Bytes: return Type::ByteArray;
    case Tag::Keyed: return m_keyed->kind;
    case Tag::Vec: return m_vec->kind;
    case Tag::Dict: return Type::Dictionary;
    case Tag::Boxed: break;
    }
    return Type::Undefined;
}

bool Value::isVector() const { return tag() == Tag::Vec; }

// The way to a payload that may be changed: null if this is no array or record, otherwise a
// payload that no other value shares. Pointers and references taken from the old payload no longer
// belong to this value after a copy.
Value::Keyed *Value::keyedMut()
{
    if (tag() != Tag::Keyed) {
        return nullptr;
    }
    if (m_keyed->refs.loadRelaxed() > 1) {
        auto *copy = new Keyed(*m_keyed);
        // Another holder may have let go since the count was read, so this can be the last
        // reference after all.
        if (!m_keyed->refs.deref()) delete m_keyed;
        m_keyed = copy;
    }
    return m_keyed;
}

Value::Vec *Value::vecMut()
{
    if (tag() != Tag::Vec) {
        return nullptr;
    }
    if (m_vec->refs.loadRelaxed() > 1) {
        auto *copy = new Vec(*m_vec);
        if (!m_vec->refs.deref()) delete m_vec;
        m_vec = copy;
    }
    return m_vec;
}

// Text is false when empty, "0" or "false" in any case, and it isn't trimmed or parsed: "FALSE" is
// false, "0.0" is true. Dates, byte arrays and compound values are true even when empty.
bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool: return m_bool;
    case Type::Int: return m_int != 0;
    case Type::Double: {
        const double d = m_double;
        return d != 0 && !std::isnan(d);
    }
    case Type::String: {
        const QStringView s = textView();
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

// Text is trimmed and must parse as a whole: " 12.5 " gives 12.5, "12 px" gives 0. A date gives
// its milliseconds, other types give 0.
double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool: return m_bool ? 1 : 0;
    case Type::Int: return m_int;
    case Type::Double: return m_double;
    case Type::String: {
        bool ok = false;
        const double d = textView().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    case Type::Date: return m_double;
    default: return 0;
    }
}

qint64 Value::toInt() const
{
    if (type() == Type::Int) {
        return m_int;
    }
    const double d = toDouble();
    if (std::isnan(d) || std::isinf(d)) {
        return 0;
    }
    // Converting a double outside the qint64 range is undefined in C++. The bound sits a little
    // inside that range, and what lies beyond gives 0, not the nearest limit.
    if (d >= 9.2e18 || d <= -9.2e18) {
        return 0;
    }
    return qint64(d);
}

QString Value::toString() const
{
    switch (type()) {
    case Type::String: return text();
    case Type::Xml:
    case Type::XmlDocument: return text();
    case Type::Bool: return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int: return QString::number(m_int);
    case Type::Double: {
        const double d = m_double;
        if (std::isnan(d)) return QStringLiteral("NaN");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // Whole numbers below 1e15 print without a point or exponent: 5.0 gives "5", while 1e15
        // falls through and gives "1e+15".
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case Type::Null: return QStringLiteral("null");
    case Type::Undefined: return QString();
    default: return QString();
    }
}

// Shares the buffer as text() does, and also keeps null and empty apart. Types other than byte
// arrays give a null array; text is not converted.
QByteArray Value::toBytes() const
{
    if (textTag() != Tag::Bytes) return {};
    if (tag() == Tag::Boxed) return m_box->bytes;
    if (!m_data) return aux() ? QByteArray::fromRawData("", 0) : QByteArray();
    m_data->ref();
    return QByteArray(QByteArray::DataPointer(static_cast<QTypedArrayData<char> *>(m_data),
                                              static_cast<char *>(const_cast<void *>(firstElement())), length()));
}

DateValue Value::toDate() const
{
    if (tag() == Tag::Date) {
        return DateValue{m_double, qint16(quint16(aux()))};
    }
    return {};
}

QDateTime Value::toDateTime() const
{
    if (tag() == Tag::Date) {
        // Filters NaN, infinities and values too large for a date before the cast to an integer.
        // The result is in UTC, and the stored zone is not applied.
        if (std::isnan(m_double) || std::fabs(m_double) > 8.64e15) {
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(m_double), Qt::UTC);
    }
    return {};
}

// Searches in order, so with duplicate keys the first one wins. A missing key and a member holding
// undefined look alike here; contains() tells them apart.
const Value &Value::get(QStringView key) const
{
    if (const Keyed *k = keyed()) {
        const QList<QString> &list = k->names();
        const QString *names = list.constData();
        for (qsizetype i = 0, n = list.size(); i < n; ++i) {
            if (names[i] == key) {
                return k->valuesData()[i];
            }
        }
    }
    return undefinedRef();
}

bool Value::contains(QStringView key) const
{
    if (const Keyed *k = keyed()) {
        return k->names().contains(key);
    }
    return false;
}

// Replaces the first member of that name or appends a new one. A value that is neither record nor
// array is discarded and becomes an empty record first. The returned reference holds until the
// members change again.
Value &Value::set(const QString &key, Value v)
{
    if (!keyed()) {
        *this = record();
    }
    Keyed *k = keyedMut();
    const qsizetype at = k->names().indexOf(key);
    if (at >= 0) {
        Value &slot = k->valuesRef()[at];
        slot = std::move(v);
        return slot;
    }
    // Name and value are appended as a pair; get() and the other lookups use the name's index for
    // the value.
    k->namesRef().append(key);
    QList<Value> &values = k->valuesRef();
    values.append(std::move(v));
    return values.last();
}

// Skips the search that set() does, so adding n members costs no n scans. It doesn't look for
// duplicates: a repeated key is kept twice, and get() finds the first.
Value &Value::appendMember(const QString &key, Value v)
{
    if (!keyed()) {
        *this = record();
    }
    Keyed *k = keyedMut();
    k->namesRef().append(key);
    QList<Value> &values = k->valuesRef();
    values.append(std::move(v));
    return values.last();
}

Value &Value::memberRef(qsizetype i)
{
    Keyed *k = keyedMut();
    Q_ASSERT(k && i >= 0 && i < k->valuesSize());
    return k->valuesRef()[i];
}

// An index out of range changes no member.
void Value::removeMemberAt(qsizetype i)
{
    Keyed *k = keyedMut();
    if (!k || i < 0 || i >= k->valuesSize()) {
        return;
    }
    // Sealed members come first, so removing one of them shortens the sealed part: with a
    // sealedCount of 2, removing index 0 leaves 1, while removing index 2 leaves 2.
    if (i < k->sealedCount) {
        --k->sealedCount;
    }
    k->namesRef().removeAt(i);
    k->valuesRef().removeAt(i);
}

bool Value::remove(QStringView key)
{
    if (!keyed()) {
        return false;
    }
    const qsizetype at = keyed()->names().indexOf(key);
    if (at < 0) {
        return false;
    }
    removeMemberAt(at);
    return true;
}

QStringList Value::keys() const
{
    if (const Keyed *k = keyed()) {
        return k->names();
    }
    return {};
}

// The result points into this value's names and values without holding them, so it must not
// outlive the value or a change to its members; toList() makes a copy that may.
MemberList Value::members() const
{
    if (const Keyed *k = keyed()) {
        return MemberList(k->names().constData(), k->valuesData(), k->valuesSize());
    }
    return {};
}

void Value::setMembers(Members members)
{
    QList<QString> names;
    QList<Value> values;
    names.reserve(members.size());
    values.reserve(members.size());
    for (Member &m : members) {
        names.append(std::move(m.first));
        values.append(std::move(m.second));
    }
    setMembers(std::move(names), std::move(values));
}

// Replaces all members at once but leaves the class name, traits and dense items of an existing
// record or array as they were.
void Value::setMembers(QList<QString> names, QList<Value> values)
{
    Q_ASSERT(names.size() == values.size());
    if (!keyed()) {
        *this = record();
    }
    Keyed *k = keyedMut();
    k->namesRef() = std::move(names);
    k->valuesRef() = std::move(values);
}

Members MemberList::toList() const
{
    Members out;
    out.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i) {
        out.append({m_names[i], m_values[i]});
    }
    return out;
}

// Two compound values with the same id share one payload, which lets a caller recognise a value
// met again. Text and byte arrays give null even when their buffers are shared.
const void *Value::payloadId() const
{
    switch (tag()) {
    case Tag::Keyed: return m_keyed;
    case Tag::Vec: return m_vec;
    case Tag::Dict: return m_dict;
    default: return nullptr;
    }
}

QString Value::className() const
{
    if (const Keyed *k = keyed()) {
        return k->className();
    }
    if (const Vec *v = vec()) {
        return v->className;
    }
    return {};
}

void Value::setClassName(const QString &name)
{
    // keyedMut() returns null for a vector, which leads on to the second branch; values of other
    // types are left unchanged.
    if (Keyed *k = keyedMut()) {
        k->setClassName(name);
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

// Anything but a record, array or vector is replaced by an empty list first. A record becomes an
// array, as itemsRef() explains.
Value &Value::append(Value v)
{
    if (!keyed() && !vec()) {
        *this = list();
    }
    QList<Value> &l = itemsRef();
    l.append(std::move(v));
    return l.last();
}

// For a record this is empty; its members are reached through members().
const QList<Value> &Value::items() const
{
    if (const Keyed *k = keyed()) {
        if (k->kind == Type::Array) {
            return k->dense();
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
    // A record turns into an array here but keeps its names and values, which become the keyed
    // members beside the dense items.
    k->kind = Type::Array;
    return k->denseRef();
}

bool Value::isFixedVector() const
{
    const Vec *v = vec();
    return v ? v->fixed : false;
}

const QList<std::pair<Value, Value>> &Value::entries() const
{
    static const QList<std::pair<Value, Value>> none;
    if (tag() == Tag::Dict) {
        return m_dict->entries;
    }
    return none;
}

bool Value::weakKeys() const
{
    if (tag() == Tag::Dict) {
        return m_dict->weakKeys;
    }
    return false;
}

// Looks through one wrapper, not through nested ones. The record must be externalizable, carry one
// of the three class names and hold exactly one member; otherwise the value itself is returned.
// The reference points into this value.
const Value &Value::unwrapped() const
{
    const Keyed *k = keyed();
    if (k && k->externalizable &&
        (k->className() == QLatin1String(kArrayCollection) || k->className() == QLatin1String(kObjectProxy) ||
         k->className() == QLatin1String(kArrayList)) &&
        k->valuesSize() == 1) {
        return k->valuesData()[0];
    }
    return *this;
}

// Compares content, not identity, and is strict about type: Int 5 and Double 5.0 differ.
bool Value::operator==(const Value &o) const
{
    // A boxed text or byte array equals one held in place.
    if (textTag() != o.textTag()) {
        return false;
    }
    switch (textTag()) {
    case Tag::Undefined:
    case Tag::Null: return true;
    case Tag::Bool: return m_bool == o.m_bool;
    case Tag::Int: return m_int == o.m_int;
    // NaN counts as equal to NaN here, unlike in plain C++, so that a value holding one still
    // equals its own copy. 0.0 and -0.0 compare equal.
    case Tag::Double: return m_double == o.m_double || (std::isnan(m_double) && std::isnan(o.m_double));
    case Tag::String:
    case Tag::Xml:
    case Tag::XmlDocument: return textView() == o.textView();
    case Tag::Date: {
        const DateValue a = toDate(), b = o.toDate();
        // An invalid date (NaN) is one value, whatever bits the NaN has.
        return (a.ms == b.ms || (std::isnan(a.ms) && std::isnan(b.ms))) && a.timezone == b.timezone;
    }
    case Tag::Bytes: return bytesView() == o.bytesView();
    case Tag::Keyed: {
        const Keyed &a = *m_keyed, &b = *o.m_keyed;
        // Members are compared in order, so the same pairs in another order are unequal. The
        // dynamic flag and the sealed count are left out: records that differ only there are
        // equal.
        return a.kind == b.kind && a.className() == b.className() && a.ecma == b.ecma &&
               a.externalizable == b.externalizable && a.dense() == b.dense() && a.names() == b.names() &&
               std::equal(a.valuesData(), a.valuesData() + a.valuesSize(), b.valuesData(),
                          b.valuesData() + b.valuesSize());
    }
    case Tag::Vec: {
        const Vec &a = *m_vec, &b = *o.m_vec;
        return a.kind == b.kind && a.fixed == b.fixed && a.className == b.className && a.items == b.items;
    }
    case Tag::Dict: {
        const Dict &a = *m_dict, &b = *o.m_dict;
        return a.weakKeys == b.weakKeys && a.entries == b.entries;
    }
    case Tag::Boxed: break;
    }
    return false;
}

// Marks types that would print alike: Int 5 gives 5i, Double 5 gives 5d, and text is put in quotes
// without escaping.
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
    // Arrays, vectors and records end up here. Dense items come first, then named members, so an
    // array with both prints like [1i, 2i, k: true].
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
