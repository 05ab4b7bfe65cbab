/*
 * Decodes AMF0 values from a ByteInput into Value trees. read() hands over to value(), which reads
 * a marker byte and either builds a simple value or calls a reader for an object, array, reference
 * or AMF3 value; the object and array readers come back to value() for their contents. Objects and
 * arrays take slots in m_objects, where readReference looks them up, and read() does not reset
 * that table between calls. The first failure is recorded and ends decoding for good.
 */
#include "Amf0Decoder.h"

#include "Amf0Markers.h"
#include "Amf3Decoder.h"
#include "ClassAliases.h"

namespace amf {

Amf0Decoder::Amf0Decoder(ByteInput *in, const ClassAliases *aliases) : m_in(in), m_aliases(aliases) {}

Value Amf0Decoder::read()
{
    // An empty Value is also what undefined decodes to, so the result alone does not reveal a
    // failure; m_failed does.
    if (m_failed) {
        return {};
    }
    if (m_in->atEnd()) {
        return fail(QStringLiteral("no value left to read"), m_in->pos());
    }
    return value();
}

Value Amf0Decoder::fail(const QString &what, qsizetype offset)
{
    // Only the first error is kept, so an outer reader can't overwrite the position reported by an
    // inner one. The empty Value returned lets callers write `return fail(...)`.
    if (!m_failed) {
        m_failed = true;
        m_errorOffset = offset;
        m_error = QStringLiteral("AMF0 reader: %1 at offset %2").arg(what).arg(offset);
    }
    return {};
}

bool Amf0Decoder::shortString(QString *out, const char *what)
{
    const qsizetype at = m_in->pos();
    quint16 len;
    if (!m_in->u16(&len)) {
        fail(QStringLiteral("truncated %1 length").arg(QLatin1String(what)), at);
        return false;
    }
    if (!m_in->utf8(len, out)) {
        fail(QStringLiteral("%1 of %2 bytes runs past the end (%3 left)")
                 .arg(QLatin1String(what))
                 .arg(len)
                 .arg(m_in->remaining()),
             at);
        return false;
    }
    return true;
}

Value Amf0Decoder::value()
{
    // The marker's offset is handed on to the readers, so their own errors point at the start of
    // the value and not at the byte where reading stopped.
    const qsizetype at = m_in->pos();
    quint8 marker;
    if (!m_in->u8(&marker)) {
        return fail(QStringLiteral("truncated value (no marker)"), at);
    }
    switch (marker) {
    case kNumber0: {
        double d;
        if (!m_in->f64(&d)) return fail(QStringLiteral("truncated number"), at);
        return Value(d);
    }
    case kBoolean0: {
        quint8 b;
        if (!m_in->u8(&b)) return fail(QStringLiteral("truncated boolean"), at);
        return Value(b != 0);
    }
    case kString0: {
        QString s;
        if (!shortString(&s, "string")) return {};
        return Value(s);
    }
    case kNull0: return Value(nullptr);
    case kUndefined0:
    case kUnsupported0: return {};
    case kReference0: return readReference(at);
    case kDate0: {
        double ms;
        quint16 zone;
        if (!m_in->f64(&ms) || !m_in->u16(&zone)) return fail(QStringLiteral("truncated date"), at);
        // The zone is read as unsigned bits and reinterpreted as signed: 0xFFC4 becomes -60.
        return Value::date(ms, qint16(zone));
    }
    case kLongString0:
    case kXmlDocument0: {
        const char *what = marker == kLongString0 ? "long string" : "XML document";
        quint32 len;
        QString s;
        if (!m_in->u32(&len)) return fail(QStringLiteral("truncated %1 length").arg(QLatin1String(what)), at);
        if (!m_in->utf8(qsizetype(len), &s)) {
            return fail(QStringLiteral("%1 of %2 bytes runs past the end (%3 left)")
                            .arg(QLatin1String(what))
                            .arg(len)
                            .arg(m_in->remaining()),
                        at);
        }
        return marker == kLongString0 ? Value(s) : Value::xmlDocument(s);
    }
    case kObject0:
    case kTypedObject0:
    case kEcmaArray0:
    case kStrictArray0:
    case kAvmPlus0: {
        if (m_depth >= kMaxDepth) {
            return fail(QStringLiteral("nesting deeper than %1").arg(kMaxDepth), at);
        }
        // The depth bounds the recursion through value(). The readers report failure by returning,
        // so the decrement below is reached then too.
        ++m_depth;
        Value v = marker == kEcmaArray0     ? readEcmaArray(at)
                  : marker == kStrictArray0 ? readStrictArray(at)
                  : marker == kAvmPlus0     ? readAmf3(at)
                                            : readObject(at, marker == kTypedObject0);
        --m_depth;
        return v;
    }
    case kObjectEnd0: return fail(QStringLiteral("object end marker outside an object"), at);
    case kMovieClip0:
    case kRecordSet0:
        return fail(QStringLiteral("reserved marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')), at);
    default: return fail(QStringLiteral("unknown marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')), at);
    }
}

Value Amf0Decoder::readReference(qsizetype at)
{
    quint16 ref;
    if (!m_in->u16(&ref)) return fail(QStringLiteral("truncated reference"), at);
    QString problem;
    const Value *v = m_objects.find(ref, "object", &problem);
    return v ? *v : fail(problem, at);
}

bool Amf0Decoder::members(QList<QString> *names, QList<Value> *values)
{
    for (;;) {
        QString key;
        if (!shortString(&key, "member name")) return false;
        // An empty name, which is two zero bytes, ends the list only if the end marker follows it.
        if (key.isEmpty()) {
            const qsizetype at = m_in->pos();
            quint8 end;
            if (!m_in->u8(&end)) {
                fail(QStringLiteral("truncated object (no end marker)"), at);
                return false;
            }
            if (end != kObjectEnd0) {
                fail(QStringLiteral("empty member name not followed by the object end marker"), at);
                return false;
            }
            return true;
        }
        Value v = value();
        if (m_failed) return false;
        // Name and value are appended together once the value has been read, so the two lists keep
        // equal lengths; a repeated name is appended again.
        names->append(std::move(key));
        values->append(std::move(v));
    }
}

Value Amf0Decoder::readObject(qsizetype at, bool typed)
{
    Q_UNUSED(at);
    QString className;
    if (typed) {
        if (!shortString(&className, "class name")) return {};
        if (m_aliases) className = m_aliases->toLocal(className);
    }
    // Reserved before the members are read, so that indexes follow the order in which objects
    // start: in an empty table the outer object comes first and an object inside it second.
    const int index = m_objects.reserve();
    Value v = Value::record(className);
    QList<QString> names;
    QList<Value> values;
    if (!members(&names, &values)) return {};
    // Must come before setTraits, which takes its sealed count from the members stored here.
    v.setMembers(std::move(names), std::move(values));
    // AMF0 has no traits: a typed record's members all count as sealed, an
    // anonymous one's as dynamic, which is how AMF3 would carry them.
    v.setTraits(className.isEmpty(), className.isEmpty() ? 0 : int(v.members().size()));
    m_objects.complete(index, v);
    return v;
}

Value Amf0Decoder::readEcmaArray(qsizetype at)
{
    quint32 countHint;
    if (!m_in->u32(&countHint)) return fail(QStringLiteral("truncated ECMA array"), at);
    // The count is only a hint (writers disagree on it); the end marker decides.
    const int index = m_objects.reserve();
    QList<QString> names;
    QList<Value> values;
    if (!members(&names, &values)) return {};
    Value v = Value::ecmaArray();
    v.setMembers(std::move(names), std::move(values));
    m_objects.complete(index, v);
    return v;
}

Value Amf0Decoder::readStrictArray(qsizetype at)
{
    quint32 count;
    if (!m_in->u32(&count)) return fail(QStringLiteral("truncated strict array"), at);
    // Each entry takes at least its marker byte, so a count above the bytes left can't be met.
    // Checking here also keeps a count of, say, 4294967295 with ten bytes left from reaching
    // reserve() below.
    if (qsizetype(count) > m_in->remaining()) {
        return fail(QStringLiteral("strict array declares %1 entries but only %2 bytes remain")
                        .arg(count)
                        .arg(m_in->remaining()),
                    at);
    }
    const int index = m_objects.reserve();
    QList<Value> items;
    items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        items.append(value());
        if (m_failed) return {};
    }
    Value v = Value::list(std::move(items));
    m_objects.complete(index, v);
    return v;
}

Value Amf0Decoder::readAmf3(qsizetype at)
{
    if (m_in->atEnd()) return fail(QStringLiteral("switch to AMF3 with no value after it"), at);
    // The inner decoder reads from the same input, so this one carries on from where it stops. It
    // is given m_depth, which already includes the AMF3 switch itself.
    Amf3Decoder inner(m_in, m_aliases, m_depth);
    Value v = inner.read();
    if (inner.failed()) {
        // Copied directly, because fail() would put the AMF0 prefix and a second offset around a
        // finished message.
        m_failed = true;
        m_errorOffset = inner.errorOffset();
        m_error = inner.error();
        return {};
    }
    return v;
}

} // namespace amf
