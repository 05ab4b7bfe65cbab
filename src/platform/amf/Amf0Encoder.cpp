/*
 * Turns a Value tree into AMF0 bytes by recursion: write() first sends what AMF0 cannot hold to an
 * AMF3 encoder, then puts scalars out directly and passes arrays and records to writeArray() and
 * writeObject(). Those two ask reference() before writing anything, and their members come back
 * through write(). The object table lasts across calls, so a later value can refer to one written
 * by an earlier call.
 */
#include "Amf0Encoder.h"

#include "Amf0Markers.h"
#include "Amf3Encoder.h"
#include "ClassAliases.h"

namespace amf {

namespace {
constexpr qsizetype kMaxShort = 0xFFFF;
constexpr int kMaxReference = 0xFFFF;

// AMF0 member and class names are short strings (at most 65535 bytes).
bool fitsShort(const QString &s)
{
    // A UTF-16 unit takes at most three UTF-8 bytes, so up to 21845 units fit without converting;
    // only longer names are encoded to be measured.
    return s.size() <= kMaxShort / 3 || s.toUtf8().size() <= kMaxShort;
}

bool namesFitShort(const Value &v)
{
    if (!fitsShort(v.className())) return false;
    for (const auto &m : v.members()) {
        if (!fitsShort(m.first)) return false;
    }
    return true;
}
} // namespace

Amf0Encoder::Amf0Encoder(QByteArray *out, const ClassAliases *aliases) : m_out(out), m_aliases(aliases) {}

bool Amf0Encoder::needsAmf3(const Value &v)
{
    switch (v.type()) {
    case Type::Xml:
    case Type::ByteArray:
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject:
    case Type::Dictionary: return true;
    // A plain array with named members has no AMF0 form, and a name over 65535 bytes would
    // overflow its 16-bit length.
    case Type::Array: return (!v.isEcma() && !v.members().isEmpty()) || !namesFitShort(v);
    case Type::Object: return v.isExternalizable() || !namesFitShort(v);
    default: return false;
    }
}

void Amf0Encoder::shortString(const QByteArray &utf8)
{
    m_out.u16(quint16(utf8.size()));
    m_out.raw(utf8);
}

void Amf0Encoder::string(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    if (utf8.size() > kMaxShort) {
        m_out.u8(kLongString0);
        m_out.u32(quint32(utf8.size()));
        m_out.raw(utf8);
    } else {
        m_out.u8(kString0);
        shortString(utf8);
    }
}

bool Amf0Encoder::reference(const Value &v)
{
    const void *id = v.payloadId();
    if (auto it = m_objectIndex.constFind(id); it != m_objectIndex.constEnd()) {
        m_out.u8(kReference0);
        m_out.u16(quint16(it.value()));
        return true;
    }
    // Only numbers up to 65535 fit the reference field. Later objects are still counted but not
    // indexed, so a repeat of one is written out in full.
    if (m_objectCount <= kMaxReference) {
        m_objectIndex.insert(id, m_objectCount);
        // Holding a copy keeps the payload alive, so its address cannot be reused by another value
        // and mistaken for this one.
        m_held.push_back(v);
    }
    ++m_objectCount;
    return false;
}

void Amf0Encoder::member(const QString &name, const Value &v)
{
    const QByteArray key = name.toUtf8();
    // The member's value is dropped along with its name.
    if (key.isEmpty()) return; // an empty name would end the object
    shortString(key);
    write(v);
}

void Amf0Encoder::members(const MemberList &m)
{
    for (const auto &[name, value] : m) member(name, value);
    objectEnd();
}

void Amf0Encoder::objectEnd()
{
    m_out.u16(0);
    m_out.u8(kObjectEnd0);
}

void Amf0Encoder::write(const Value &v)
{
    // This comes before reference(), so a value sent as AMF3 takes no number in the AMF0 object
    // table.
    if (needsAmf3(v)) {
        m_out.u8(kAvmPlus0);
        Amf3Encoder(&m_out.buffer(), m_aliases).write(v);
        return;
    }
    switch (v.type()) {
    case Type::Undefined: m_out.u8(kUndefined0); return;
    case Type::Null: m_out.u8(kNull0); return;
    case Type::Bool:
        m_out.u8(kBoolean0);
        m_out.u8(v.toBool() ? 1 : 0);
        return;
    case Type::Int:
    // AMF0 has one number type, so an int goes out as a double and 5 reads back as 5.0.
    case Type::Double:
        m_out.u8(kNumber0);
        m_out.f64(v.toDouble());
        return;
    case Type::String: string(v.toString()); return;
    case Type::Date:
        m_out.u8(kDate0);
        m_out.f64(v.toDate().ms);
        m_out.u16(quint16(v.toDate().timezone));
        return;
    case Type::XmlDocument: {
        const QByteArray utf8 = v.toString().toUtf8();
        m_out.u8(kXmlDocument0);
        m_out.u32(quint32(utf8.size()));
        m_out.raw(utf8);
        return;
    }
    case Type::Array: writeArray(v); return;
    case Type::Object: writeObject(v); return;
    default: return; // the AMF3 types are handled above
    }
}

void Amf0Encoder::writeArray(const Value &v)
{
    // The array is numbered before its items, so outer objects get lower numbers than nested ones
    // and an item that points back to the array becomes a reference instead of endless recursion.
    if (reference(v)) return;
    if (!v.isEcma()) {
        const QList<Value> &items = v.items();
        m_out.u8(kStrictArray0);
        m_out.u32(quint32(items.size()));
        for (const Value &item : items) write(item);
        return;
    }
    // An ECMA array that gained dense items carries them under their indices.
    const QList<Value> &items = v.items();
    m_out.u8(kEcmaArray0);
    m_out.u32(quint32(items.size() + v.members().size()));
    // Two dense items become members "0" and "1", ahead of the named ones.
    for (qsizetype i = 0; i < items.size(); ++i) member(QString::number(i), items[i]);
    members(v.members());
}

void Amf0Encoder::writeObject(const Value &v)
{
    if (reference(v)) return;
    const QString cls = v.className();
    if (cls.isEmpty()) {
        m_out.u8(kObject0);
    } else {
        m_out.u8(kTypedObject0);
        shortString((m_aliases ? m_aliases->toWire(cls) : cls).toUtf8());
    }
    members(v.members());
}

} // namespace amf
