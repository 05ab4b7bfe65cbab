/*
 * Turns a tree of Values into AMF3 bytes by recursion: write() puts out a type marker and then the
 * value itself, or hands arrays, records, vectors and dictionaries to methods that call write()
 * again for their parts. Strings, compound values and traits are numbered separately, in the order
 * they are first written. A reader rebuilds the same tables from the stream, so an index has to be
 * taken at the point where the inline form goes out. The tables last from one write() to the next,
 * so later output can depend on earlier output.
 */
#include "Amf3Encoder.h"

#include "Amf3Markers.h"
#include "ClassAliases.h"

namespace amf {

namespace {

// Takes the wire name, not the local one. The body of these classes is written as a single value;
// writeObject() sends any other externalizable record as ordinary traits and members.
bool isKnownExternalizable(const QString &className)
{
    return className == QLatin1String(kArrayCollection) || className == QLatin1String(kArrayList) ||
           className == QLatin1String(kObjectProxy);
}

} // namespace

Amf3Encoder::Amf3Encoder(QByteArray *out, const ClassAliases *aliases) : m_out(out), m_aliases(aliases) {}

QString Amf3Encoder::wireName(const QString &local) const
{
    return m_aliases ? m_aliases->toWire(local) : local;
}

// Writes one to four bytes, highest bits first, the top bit of a byte saying that another follows.
// A fourth byte carries 8 bits instead of 7, which gives 7+7+7+8 = 29. For example 300 goes out as
// 0x82 0x2C: 300 >> 7 is 2, and the low seven bits are 44.
void Amf3Encoder::u29(quint32 v)
{
    // Cuts a negative integer to its 29-bit two's complement form: -1 becomes 0x1fffffff and is
    // written as four 0xFF bytes.
    v &= 0x1fffffffu;
    if (v < 0x80) {
        m_out.u8(quint8(v));
    } else if (v < 0x4000) {
        m_out.u8(quint8((v >> 7) | 0x80));
        m_out.u8(quint8(v & 0x7f));
    } else if (v < 0x200000) {
        m_out.u8(quint8((v >> 14) | 0x80));
        m_out.u8(quint8(((v >> 7) & 0x7f) | 0x80));
        m_out.u8(quint8(v & 0x7f));
    } else {
        m_out.u8(quint8((v >> 22) | 0x80));
        m_out.u8(quint8(((v >> 15) & 0x7f) | 0x80));
        m_out.u8(quint8(((v >> 8) & 0x7f) | 0x80));
        m_out.u8(quint8(v & 0xff));
    }
}

// The low bit tells inline data (1) from a table reference (0), so a length of 5 is sent as 11.
void Amf3Encoder::inlineHeader(qsizetype lengthOrCount)
{
    u29(quint32(lengthOrCount << 1) | 1);
}

void Amf3Encoder::string(const QString &s)
{
    // The empty text takes no table index, and 0x01 is simply an inline length of 0. The same byte
    // ends a list of member names.
    if (s.isEmpty()) {
        m_out.u8(0x01);
        return;
    }
    if (auto it = m_strings.constFind(s); it != m_strings.constEnd()) {
        u29(quint32(it.value()) << 1);
        return;
    }
    // The index is the table's size before the insertion, so the first text gets 0.
    m_strings.insert(s, int(m_strings.size()));
    const QByteArray utf8 = s.toUtf8();
    // The length counts UTF-8 bytes, not the characters of the QString.
    inlineHeader(utf8.size());
    m_out.raw(utf8);
}

// Finds a class description in one table or enters it there. All the trait tables draw on
// m_traitsCount because the stream has a single trait numbering: a plain class written first gets
// 0 and a sealed one after it gets 1, though they sit in different tables. When *known comes back
// false the caller must write the traits inline, or later indexes would be off.
template <typename Key>
int Amf3Encoder::traitsIndex(QHash<Key, int> &table, const Key &key, bool *known)
{
    if (auto it = table.constFind(key); it != table.constEnd()) {
        *known = true;
        return it.value();
    }
    *known = false;
    table.insert(key, m_traitsCount);
    return m_traitsCount++;
}

bool Amf3Encoder::reference(const Value &v)
{
    const void *id = v.payloadId();
    // A value without a payload id cannot be recognised again, but its inline form still fills a
    // place in the reader's table, so the count has to move on.
    if (!id) {
        ++m_objectCount;
        return false;
    }
    if (auto it = m_objectIndex.constFind(id); it != m_objectIndex.constEnd()) {
        u29(quint32(it.value()) << 1);
        return true;
    }
    m_objectIndex.insert(id, m_objectCount++);
    m_held.push_back(v);
    return false;
}

void Amf3Encoder::write(const Value &v)
{
    switch (v.type()) {
    case Type::Undefined: m_out.u8(kUndefined3); return;
    case Type::Null: m_out.u8(kNull3); return;
    case Type::Bool: m_out.u8(v.toBool() ? kTrue3 : kFalse3); return;
    case Type::Int: {
        const qint64 i = v.toInt();
        if (i >= kMinInt29 && i <= kMaxInt29) {
            m_out.u8(kInteger3);
            u29(quint32(qint32(i)));
        } else {
            m_out.u8(kDouble3);
            m_out.f64(double(i));
        }
        return;
    }
    case Type::Double:
        m_out.u8(kDouble3);
        m_out.f64(v.toDouble());
        return;
    case Type::String:
        m_out.u8(kString3);
        string(v.toString());
        return;
    case Type::Date:
        m_out.u8(kDate3);
        reference(v);
        m_out.u8(0x01);
        m_out.f64(v.toDate().ms);
        return;
    case Type::Xml:
    case Type::XmlDocument: {
        m_out.u8(v.type() == Type::Xml ? kXml3 : kXmlDoc3);
        reference(v);
        const QByteArray utf8 = v.toString().toUtf8();
        inlineHeader(utf8.size());
        m_out.raw(utf8);
        return;
    }
    case Type::ByteArray: {
        m_out.u8(kByteArray3);
        reference(v);
        const QByteArray b = v.toBytes();
        inlineHeader(b.size());
        m_out.raw(b);
        return;
    }
    case Type::Array: writeArray(v); return;
    case Type::Object: writeObject(v); return;
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject: writeVector(v); return;
    case Type::Dictionary: writeDictionary(v); return;
    }
}

void Amf3Encoder::writeArray(const Value &v)
{
    // The marker comes before the lookup because a reference also needs it. The header counts the
    // dense items only; the keyed pairs stand between it and the items.
    m_out.u8(kArray3);
    if (reference(v)) return;
    const QList<Value> &dense = v.items();
    inlineHeader(dense.size());
    for (const auto &m : v.members()) {
        string(m.first);
        write(m.second);
    }
    // Needed even without keyed members: it is what tells a reader that the dense items start
    // here.
    string(QString());
    for (const Value &item : dense) write(item);
}

void Amf3Encoder::writeObject(const Value &v)
{
    m_out.u8(kObject3);
    if (reference(v)) return;
    const MemberList members = v.members();
    const QString cls = wireName(v.className());

    if (v.isExternalizable() && isKnownExternalizable(cls) && members.size() == 1) {
        bool known;
        const int index = traitsIndex(m_extTraits, cls, &known);
        if (known) {
            u29(quint32(index) << 2 | 0x01);
        } else {
            // Inline object, inline traits, externalizable: the three low bits. No sealed count or
            // member names follow the class name.
            m_out.u8(0x07);
            string(cls);
        }
        write(members.first().second);
        return;
    }

    // Members past the sealed ones can only travel in the dynamic part, so a
    // record that gained keys after decoding is written as dynamic.
    const int sealed = qBound(0, v.sealedCount(), int(members.size()));
    const bool dynamic = v.isDynamic() || sealed < members.size();
    bool known;
    int index;
    if (sealed == 0) {
        index = traitsIndex(m_plainTraits[dynamic ? 1 : 0], cls, &known);
    } else {
        QStringList key;
        key.reserve(sealed + 1);
        key.append(cls);
        // The order of the names counts: two records of one class with the same names in another
        // order get separate traits, since sealed values are sent by position.
        for (int i = 0; i < sealed; ++i) key.append(members[i].first);
        index = traitsIndex(m_sealedTraits[dynamic ? 1 : 0], key, &known);
    }
    if (known) {
        u29(quint32(index) << 2 | 0x01);
    } else {
        // Two sealed names on a dynamic record give 2 << 4 | 0x08 | 0x03 = 0x2B.
        u29(quint32(sealed) << 4 | (dynamic ? 0x08 : 0) | 0x03);
        string(cls);
        for (int i = 0; i < sealed; ++i) string(members[i].first);
    }
    // Sealed values go without names, in the order the traits list them.
    for (int i = 0; i < sealed; ++i) write(members[i].second);
    if (dynamic) {
        for (qsizetype i = sealed; i < members.size(); ++i) {
            if (members[i].first.isEmpty()) continue; // an empty key would end the list
            string(members[i].first);
            write(members[i].second);
        }
        string(QString());
    }
}

void Amf3Encoder::writeVector(const Value &v)
{
    const Type t = v.type();
    m_out.u8(t == Type::VectorInt      ? kVectorInt3
             : t == Type::VectorUInt   ? kVectorUInt3
             : t == Type::VectorDouble ? kVectorDouble3
                                       : kVectorObject3);
    if (reference(v)) return;
    const QList<Value> &items = v.items();
    inlineHeader(items.size());
    m_out.u8(v.isFixedVector() ? 1 : 0);
    // Numeric items are raw 4-byte or 8-byte values with no marker. Object vectors add a class
    // name, and their items are full values with markers.
    switch (t) {
    case Type::VectorInt:
    case Type::VectorUInt:
        for (const Value &item : items) m_out.u32(quint32(item.toInt()));
        break;
    case Type::VectorDouble:
        for (const Value &item : items) m_out.f64(item.toDouble());
        break;
    default:
        string(wireName(v.className()));
        for (const Value &item : items) write(item);
        break;
    }
}

void Amf3Encoder::writeDictionary(const Value &v)
{
    m_out.u8(kDictionary3);
    if (reference(v)) return;
    const auto &entries = v.entries();
    inlineHeader(entries.size());
    m_out.u8(v.weakKeys() ? 1 : 0);
    // Keys are written as full values, so a key may itself be a compound that takes a place in the
    // object table before its value does.
    for (const auto &e : entries) {
        write(e.first);
        write(e.second);
    }
}

} // namespace amf
