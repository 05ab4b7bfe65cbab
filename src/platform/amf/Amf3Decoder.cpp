#include "Amf3Decoder.h"

#include "NamePool.h"

#include "Amf3Markers.h"
#include "ClassAliases.h"

#include <QHash>
#include <algorithm>

namespace amf {

// Appends a dynamic member; a repeated key replaces the earlier value in place.
// The key marks answer at once for a record whose keys no nested record has
// taken since; otherwise a scan of the key ids, or a hash once records are big.
void Amf3Decoder::putMember(QList<QString> *names, qsizetype base, KeyIds *ids, QHash<int, qsizetype> *index,
                            quint64 owner, int id, Value &&v)
{
    KeyMark &mark = m_keyMarks[size_t(id)];
    if (mark.owner == owner) {
        m_values[base + mark.pos] = std::move(v);
        return;
    }
    if (mark.owner > owner) {
        constexpr qsizetype kScanLimit = 48;
        if (ids->size() < kScanLimit) {
            const int *begin = ids->constData();
            const int *end = begin + ids->size();
            for (const int *p = begin; p != end; ++p) {
                if (*p == id) {
                    m_values[base + (p - begin)] = std::move(v);
                    return;
                }
            }
        } else {
            if (index->isEmpty()) {
                for (qsizetype i = 0; i < ids->size(); ++i) index->insert((*ids)[i], i);
            }
            if (auto it = index->constFind(id); it != index->constEnd()) {
                m_values[base + it.value()] = std::move(v);
                return;
            }
        }
    }
    const qsizetype pos = m_values.size() - base;
    if (!index->isEmpty()) index->insert(id, pos);
    mark = {owner, qint32(pos)};
    ids->append(id);
    names->append(keyName(id));
    m_values.push(std::move(v));
}

// The string and object tables of a large answer grow to tens of thousands
// of entries; grown by doubling, each step copies the table into fresh pages
// (a fifth of the pages a large answer's decode faulted in). Once a table has
// its first thousand entries it takes room for as many as the rest of the
// input could still add (an entry takes at least two bytes; eight is
// assumed, past which it doubles again): the part never used is never
// touched, so it costs address space, not memory.
Amf3Decoder::Amf3Decoder(ByteInput *in, const ClassAliases *aliases, int depth)
    : m_in(in), m_aliases(aliases), m_depth(depth)
{
}

Value Amf3Decoder::read()
{
    if (m_failed) {
        return {};
    }
    if (m_in->atEnd()) {
        return fail(QStringLiteral("no value left to read"));
    }
    return value();
}

Value Amf3Decoder::fail(const QString &what)
{
    return fail(what, m_in->pos());
}

Value Amf3Decoder::fail(const QString &what, qsizetype offset)
{
    if (!m_failed) {
        m_failed = true;
        m_errorOffset = offset;
        m_error = QStringLiteral("AMF3 reader: %1 at offset %2").arg(what).arg(offset);
    }
    return {};
}

bool Amf3Decoder::u29(quint32 *out)
{
    if (m_in->remaining() >= 4) {
        const quint8 *p = m_in->cursor();
        quint32 v = p[0];
        if (!(v & 0x80)) {
            m_in->skip(1);
            *out = v;
            return true;
        }
        v = (v & 0x7f) << 7 | (p[1] & 0x7f);
        if (!(p[1] & 0x80)) {
            m_in->skip(2);
            *out = v;
            return true;
        }
        v = v << 7 | (p[2] & 0x7f);
        if (!(p[2] & 0x80)) {
            m_in->skip(3);
            *out = v;
            return true;
        }
        m_in->skip(4);
        *out = v << 8 | p[3];
        return true;
    }
    return u29Slow(out);
}

bool Amf3Decoder::u29Slow(quint32 *out)
{
    const qsizetype at = m_in->pos();
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        quint8 b;
        if (!m_in->u8(&b)) {
            fail(QStringLiteral("truncated variable-length integer"), at);
            return false;
        }
        if (i < 3) {
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) {
                *out = v;
                return true;
            }
        } else {
            v = (v << 8) | b;
        }
    }
    *out = v;
    return true;
}

bool Amf3Decoder::checkCount(quint32 count, qsizetype minBytesEach, const char *what, qsizetype at)
{
    if (qsizetype(count) * minBytesEach > m_in->remaining()) {
        fail(QStringLiteral("%1 declares %2 entries but only %3 bytes remain")
                 .arg(QLatin1String(what))
                 .arg(count)
                 .arg(m_in->remaining()),
             at);
        return false;
    }
    return true;
}

bool Amf3Decoder::string(QString *out)
{
    int entry;
    return string(out, &entry);
}

// The key id of a name, -1 when it has none yet: a look along the names of
// a small message (most have a few), a table once there are more.
int Amf3Decoder::findKeyId(const QString &name)
{
    constexpr size_t kScanned = 16;
    if (m_keyNames.size() <= kScanned) {
        for (size_t i = 0; i < m_keyNames.size(); ++i) {
            if (m_keyNames[i] == name) return int(i);
        }
        return -1;
    }
    if (m_keyIdOf.isEmpty()) {
        m_keyIdOf.reserve(qsizetype(m_keyNames.size()) * 2);
        for (size_t i = 0; i < m_keyNames.size(); ++i) m_keyIdOf.insert(m_keyNames[i], int(i));
    }
    return m_keyIdOf.value(name, -1);
}

int Amf3Decoder::newKeyId(int entry)
{
    const QString name = tableText(entry);
    int id = findKeyId(name);
    if (id < 0) {
        if (m_keyNames.empty()) {
            m_keyNames.reserve(16);
            m_keyMarks.reserve(16);
        }
        id = int(m_keyNames.size());
        m_keyMarks.emplace_back();
        // A text of its own: the pool may give it back, and records keep it.
        m_keyNames.push_back(NamePool::intern(name));
        if (!m_keyIdOf.isEmpty()) m_keyIdOf.insert(m_keyNames.back(), id);
    }
    if (size_t(entry) >= m_entryKeyIds.size()) m_entryKeyIds.resize(size_t(entry) + 1, -1);
    m_entryKeyIds[size_t(entry)] = id;
    return id;
}

bool Amf3Decoder::stringSlow(QString *out, int *entry)
{
    const qsizetype at = m_in->pos();
    quint32 header;
    if (!u29(&header)) {
        return false;
    }
    if (!(header & 1)) {
        const quint32 ref = header >> 1;
        if (ref >= quint32(m_strings.size())) {
            fail(QStringLiteral("string reference %1 out of range (table has %2)").arg(ref).arg(m_strings.size()), at);
            return false;
        }
        *out = tableText(qsizetype(ref));
        *entry = int(ref);
        return true;
    }
    const qsizetype len = header >> 1;
    if (len > m_in->remaining()) {
        fail(QStringLiteral("string of %1 bytes runs past the end (%2 left)").arg(len).arg(m_in->remaining()), at);
        return false;
    }
    newText(len, out, entry);
    return true;
}

void Amf3Decoder::newText(qsizetype len, QString *out, int *entry)
{
    m_in->utf8(len, out); // the caller saw len bytes left
    *entry = -1;
    if (len > 0) {
        *entry = int(m_strings.size());
        if (m_strings.size() == m_strings.capacity()) {
            if (const qsizetype more = roomWanted(qsizetype(m_strings.size())))
                m_strings.reserve(m_strings.size() + size_t(more));
        }
        if (m_in->texts().holds(*out)) {
            m_strings.push_back(m_in->texts().placeOf(*out));
        } else {
            m_strings.push_back(kHeldText | quint64(m_heldTexts.size()));
            m_heldTexts.append(*out);
        }
        ++m_stringCount;
    }
}

bool Amf3Decoder::inlineHeader(const char *what, qsizetype at, quint32 *rest, Value *out)
{
    quint32 header;
    if (!u29(&header)) return false;
    if (header & 1) {
        *rest = header >> 1;
        return true;
    }
    QString problem;
    if (const Value *v = m_objects.find(header >> 1, what, &problem)) {
        *out = *v;
    } else {
        fail(problem, at);
    }
    return false;
}

Value Amf3Decoder::value()
{
    const qsizetype at = m_in->pos();
    quint8 marker;
    if (!m_in->u8(&marker)) {
        return fail(QStringLiteral("truncated value (no marker)"), at);
    }
    switch (marker) {
    case kUndefined3: return {};
    case kNull3: return Value(nullptr);
    case kFalse3: return Value(false);
    case kTrue3: return Value(true);
    case kInteger3: {
        quint32 u;
        if (!u29(&u)) return {};
        // Sign-extend the 29-bit value.
        const qint32 i = (u & 0x10000000u) ? qint32(u | 0xE0000000u) : qint32(u);
        return Value(int(i));
    }
    case kDouble3: {
        double d;
        if (!m_in->f64(&d)) return fail(QStringLiteral("truncated double"), at);
        return Value(d);
    }
    case kString3: {
        QString s;
        if (!string(&s)) return {};
        return Value(std::move(s));
    }
    case kXmlDoc3: return readXml(true, at);
    case kDate3: return readDate(at);
    case kByteArray3: return readByteArray(at);
    case kXml3: return readXml(false, at);
    case kVectorInt3: return readNumberVector(Type::VectorInt, at);
    case kVectorUInt3: return readNumberVector(Type::VectorUInt, at);
    case kVectorDouble3: return readNumberVector(Type::VectorDouble, at);
    case kArray3:
    case kObject3:
    case kVectorObject3:
    case kDictionary3: {
        if (m_depth >= kMaxDepth) {
            return fail(QStringLiteral("nesting deeper than %1").arg(kMaxDepth), at);
        }
        ++m_depth;
        Value v = marker == kArray3    ? readArray(at)
                  : marker == kObject3 ? readObject(at)
                  : marker == kVectorObject3 ? readObjectVector(at)
                                             : readDictionary(at);
        --m_depth;
        return v;
    }
    default: return fail(QStringLiteral("unknown marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')), at);
    }
}

void Amf3Decoder::pushValue()
{
    if (m_in->remaining() >= 9) {
        const quint8 *p = m_in->cursor();
        switch (p[0]) {
        case kNull3:
            m_in->skip(1);
            m_values.push(Value(nullptr));
            return;
        case kFalse3:
        case kTrue3:
            m_in->skip(1);
            m_values.push(Value(p[0] == kTrue3));
            return;
        case kInteger3: {
            if (!(p[1] & 0x80)) {
                m_in->skip(2);
                m_values.push(Value(int(p[1])));
                return;
            }
            m_in->skip(1);
            quint32 u;
            u29(&u); // eight bytes are left: it cannot fail
            m_values.push(Value(int((u & 0x10000000u) ? qint32(u | 0xE0000000u) : qint32(u))));
            return;
        }
        case kDate3:
            // A date of its own (not a reference), its milliseconds after the header.
            if (p[1] == 0x01 && m_in->remaining() >= 10) {
                m_in->skip(2);
                double ms;
                m_in->f64(&ms);
                Value v = Value::date(ms);
                addObject(v);
                m_values.push(std::move(v));
                return;
            }
            break;
        case kDouble3: {
            m_in->skip(1);
            double d;
            m_in->f64(&d);
            m_values.push(Value(d));
            return;
        }
        case kString3: {
            m_in->skip(1);
            QString s;
            if (string(&s)) m_values.push(Value(std::move(s)));
            return;
        }
        default: break;
        }
    }
    m_values.push(value());
}

Value Amf3Decoder::readXml(bool document, qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("XML", at, &header, &v)) return v;
    const qsizetype len = header;
    QString text;
    if (!m_in->utf8(len, &text)) {
        return fail(QStringLiteral("XML of %1 bytes runs past the end (%2 left)").arg(len).arg(m_in->remaining()), at);
    }
    v = document ? Value::xmlDocument(text) : Value::xml(text);
    addObject(v);
    return v;
}

Value Amf3Decoder::readDate(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("date", at, &header, &v)) return v;
    double ms;
    if (!m_in->f64(&ms)) return fail(QStringLiteral("truncated date"), at);
    v = Value::date(ms);
    addObject(v);
    return v;
}

Value Amf3Decoder::readByteArray(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("byte array", at, &header, &v)) return v;
    const qsizetype len = header;
    QByteArrayView bytes;
    if (!m_in->take(len, &bytes)) {
        return fail(QStringLiteral("byte array of %1 bytes runs past the end (%2 left)").arg(len).arg(m_in->remaining()), at);
    }
    v = Value::bytes(bytes.toByteArray());
    addObject(v);
    return v;
}

// Numbers a record and marks the keys it has so far (ids) as its own.
quint64 Amf3Decoder::markKeys(const KeyIds &ids)
{
    const quint64 owner = ++m_recordSerial;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Sealed names: the first of a repeated one is the one a key replaces.
        const int id = ids[i];
        if (id >= 0 && m_keyMarks[size_t(id)].owner != owner) m_keyMarks[size_t(id)] = {owner, qint32(i)};
    }
    return owner;
}

// Reads the dynamic members after the sealed ones (values and ids hold those).
// While the names are those of `previous` (the last record of the class:
// the sealed names, then its dynamic ones, each once), a name needs no look
// for a repeat and the record ends up sharing previous's list; from the first
// name that differs the record keeps names of its own. A name sent as the
// same one-byte reference as at that place in the class's last record is
// known to follow it without looking up its key.
bool Amf3Decoder::readMembers(QList<QString> *names, qsizetype base, KeyIds *ids, Traits *traits, bool *followedAll)
{
    // A record of the class nested in this one may replace traits->names;
    // the list it replaces is kept (m_retiredNames), so prev stays good.
    const QString *prev = traits ? traits->names.constData() : nullptr;
    const qsizetype prevSize = traits ? traits->names.size() : 0;
    const qsizetype sealedCount = ids->size();
    qsizetype pos = sealedCount;
    Q_ASSERT(pos <= prevSize); // previous starts with the sealed names
    bool following = true;
    const quint64 serial = traits ? traits->namesSerial : 0;
    *followedAll = false;
    QHash<int, qsizetype> index;
    quint64 owner = 0;
    QString text;
    for (;;) {
        if (following && traits && !m_in->atEnd()) {
            const std::vector<qint32> &known = traits->nameEntries;
            const quint8 b = *m_in->cursor();
            if (!(b & 0x81) && size_t(pos) < known.size() && known[size_t(pos)] == qint32(b >> 1) &&
                traits->namesSerial == serial) {
                m_in->skip(1);
                pushValue();
                if (m_failed) return false;
                ++pos;
                continue;
            }
        }
        int entry;
        if (!memberName(&text, &entry)) return false;
        if (entry < 0) break; // the empty name ends the members
        const int id = keyId(entry);
        if (following) {
            // Names of one decoder are copies of keyName(): the same text
            // over the same storage.
            const QString &name = keyName(id);
            if (pos < prevSize && prev[pos].data_ptr().data() == name.data_ptr().data() &&
                prev[pos].size() == name.size()) {
                if (traits && traits->namesSerial == serial) {
                    std::vector<qint32> &known = traits->nameEntries;
                    if (known.size() <= size_t(pos)) known.resize(size_t(pos) + 1, -1);
                    known[size_t(pos)] = entry;
                }
                pushValue();
                if (m_failed) return false;
                ++pos;
                continue;
            }
            following = false;
            const QList<QString> &previous = namesOf(traits, serial, prev);
            *names = pos == prevSize ? previous : previous.first(std::min(pos, previous.size()));
            for (qsizetype i = sealedCount; i < pos; ++i) ids->append(findKeyId(prev[i]));
            owner = markKeys(*ids);
        }
        Value v = value();
        if (m_failed) return false;
        putMember(names, base, ids, &index, owner, id, std::move(v));
    }
    if (following) {
        if (pos == prevSize) {
            *followedAll = true; // the names are namesOf(traits, serial, prev), *names untouched
        } else {
            const QList<QString> &previous = namesOf(traits, serial, prev);
            *names = previous.first(std::min(pos, previous.size()));
        }
    }
    return true;
}

const QList<QString> &Amf3Decoder::namesOf(const Traits *traits, quint64 serial, const QString *data) const
{
    static const QList<QString> none;
    if (!traits) return none;
    if (traits->namesSerial == serial) return traits->names;
    for (auto it = m_retiredNames.crbegin(); it != m_retiredNames.crend(); ++it) {
        if (it->constData() == data) return *it;
    }
    // Not reached: every list a record replaces is kept. readObject() checks
    // the names against the values whatever this gives.
    Q_ASSERT(false);
    return traits->names;
}

Value Amf3Decoder::readArray(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("array", at, &header, &v)) return v;
    const quint32 count = header;
    if (!checkCount(count, 1, "array", at)) return {};
    const int index = objectSlot();
    QList<QString> names;
    KeyIds ids;
    const qsizetype base = m_values.size();
    bool followedAll;
    if (!readMembers(&names, base, &ids, nullptr, &followedAll)) return {};
    QList<Value> assoc = m_values.take(base);
    QList<Value> dense;
    dense.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        dense.append(value());
        if (m_failed) return {};
    }
    v = Value::list(std::move(dense));
    if (!assoc.isEmpty()) {
        v.setMembers(std::move(names), std::move(assoc));
    }
    m_objects.complete(index, v);
    return v;
}

Value Amf3Decoder::readObject(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("object", at, &header, &v)) return v;
    Traits *traits;
    if (!(header & 1)) {
        const quint32 ref = header >> 1;
        if (ref >= quint32(m_traits.size())) {
            return fail(QStringLiteral("traits reference %1 out of range (table has %2)").arg(ref).arg(m_traits.size()), at);
        }
        traits = m_traits[ref].get();
    } else {
        Traits fresh;
        if (header & 2) {
            fresh.externalizable = true;
            if (!string(&fresh.className)) return {};
        } else {
            fresh.dynamic = header & 4;
            const quint32 count = header >> 3;
            if (!string(&fresh.className)) return {};
            if (!checkCount(count, 1, "object traits", at)) return {};
            fresh.sealed.reserve(count);
            fresh.sealedIds.reserve(count);
            for (quint32 i = 0; i < count; ++i) {
                QString name;
                int entry;
                if (!string(&name, &entry)) return {};
                // An empty sealed name cannot repeat a dynamic key, which is never empty.
                const int id = entry < 0 ? -1 : keyId(entry);
                fresh.sealedIds.append(id);
                fresh.sealed.append(id < 0 ? std::move(name) : keyName(id));
            }
            fresh.names = fresh.sealed;
        }
        fresh.localName = m_aliases ? m_aliases->toLocal(fresh.className) : fresh.className;
        m_traits.push_back(std::make_unique<Traits>(std::move(fresh)));
        traits = m_traits.back().get();
    }
    const int index = objectSlot();
    if (traits->externalizable) {
        QString key;
        if (traits->className == QLatin1String(kArrayCollection) || traits->className == QLatin1String(kArrayList)) {
            key = QStringLiteral("source");
        } else if (traits->className == QLatin1String(kObjectProxy)) {
            key = QStringLiteral("object");
        } else {
            return fail(QStringLiteral("externalizable class \"%1\" is not known, so its length cannot be found")
                            .arg(traits->className),
                        at);
        }
        Value inner = value();
        if (m_failed) return {};
        v = Value::record(traits->localName, {std::move(key)}, {std::move(inner)});
        v.setExternalizable(true);
        v.setTraits(false, 0);
    } else {
        const qsizetype sealedCount = traits->sealed.size();
        const qsizetype base = m_values.size();
        for (qsizetype i = 0; i < sealedCount; ++i) {
            pushValue();
            if (m_failed) return {};
        }
        QList<QString> names;                // names of the record's own
        const QList<QString> *shared = nullptr; // or the list whose names it has
        if (traits->dynamic) {
            KeyIds ids;
            ids.append(traits->sealedIds.constData(), traits->sealedIds.size());
            const quint64 serial = traits->namesSerial;
            const QString *prev = traits->names.constData();
            const qsizetype prevSize = traits->names.size();
            bool followedAll;
            if (!readMembers(&names, base, &ids, traits, &followedAll)) return {};
            if (followedAll) {
                shared = &namesOf(traits, serial, prev);
            } else if (names.constData() != prev) {
                // The places the two lists share keep their entries (none
                // when a nested record replaced the names meanwhile).
                qsizetype same = 0;
                if (traits->namesSerial != serial) traits->nameEntries.clear();
                while (same < names.size() && same < prevSize && names[same].constData() == prev[same].constData() &&
                       names[same].size() == prev[same].size())
                    ++same;
                if (traits->nameEntries.size() > size_t(same)) traits->nameEntries.resize(size_t(same));
                m_retiredNames.push_back(std::move(traits->names));
                traits->names = names;
                ++traits->namesSerial;
            }
        } else {
            shared = &traits->sealed;
        }
        const QList<QString> &list = shared ? *shared : names;
        if (list.size() != m_values.size() - base) return fail(QStringLiteral("record's names and values differ in number"), at);
        const bool sameShape = traits->shapeOf.isRecord() && list.constData() == traits->shapeNames.constData() &&
                               list.size() == traits->shapeNames.size();
        if (sameShape) {
            v = Value::record(traits->shapeOf, m_values.from(base));
        } else {
            traits->shapeNames = list;
            v = Value::record(traits->localName, list, m_values.from(base));
        }
        m_values.forget(base);
        v.setTraits(traits->dynamic, int(sealedCount));
        if (!sameShape) traits->shapeOf = v;
    }
    m_objects.complete(index, v);
    return v;
}

Value Amf3Decoder::readNumberVector(Type kind, qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("vector", at, &header, &v)) return v;
    const quint32 count = header;
    quint8 fixed;
    if (!m_in->u8(&fixed)) return fail(QStringLiteral("truncated vector"), at);
    const qsizetype width = kind == Type::VectorDouble ? 8 : 4;
    if (!checkCount(count, width, "vector", at)) return {};
    QList<Value> items;
    items.reserve(count);
    // The count was checked against the bytes left, so these reads succeed.
    for (quint32 i = 0; i < count; ++i) {
        if (kind == Type::VectorDouble) {
            double d = 0;
            m_in->f64(&d);
            items.append(Value(d));
        } else {
            quint32 u = 0;
            m_in->u32(&u);
            if (kind == Type::VectorInt) {
                items.append(Value(int(qint32(u))));
            } else if (u <= 0x7fffffffu) {
                items.append(Value(int(u)));
            } else {
                items.append(Value(double(u)));
            }
        }
    }
    v = Value::vector(kind, std::move(items), fixed != 0);
    addObject(v);
    return v;
}

Value Amf3Decoder::readObjectVector(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("vector", at, &header, &v)) return v;
    const quint32 count = header;
    quint8 fixed;
    if (!m_in->u8(&fixed)) return fail(QStringLiteral("truncated vector"), at);
    QString typeName;
    if (!string(&typeName)) return {};
    if (!checkCount(count, 1, "vector", at)) return {};
    const int index = objectSlot();
    QList<Value> items;
    items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        items.append(value());
        if (m_failed) return {};
    }
    const QString local = m_aliases ? m_aliases->toLocal(typeName) : typeName;
    v = Value::vector(Type::VectorObject, std::move(items), fixed != 0, local);
    m_objects.complete(index, v);
    return v;
}

Value Amf3Decoder::readDictionary(qsizetype at)
{
    quint32 header;
    Value v;
    if (!inlineHeader("dictionary", at, &header, &v)) return v;
    const quint32 count = header;
    quint8 weak;
    if (!m_in->u8(&weak)) return fail(QStringLiteral("truncated dictionary"), at);
    if (!checkCount(count, 2, "dictionary", at)) return {};
    const int index = objectSlot();
    QList<std::pair<Value, Value>> entries;
    entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        Value key = value();
        if (m_failed) return {};
        Value item = value();
        if (m_failed) return {};
        entries.append({std::move(key), std::move(item)});
    }
    v = Value::dictionary(std::move(entries), weak != 0);
    m_objects.complete(index, v);
    return v;
}

} // namespace amf
