#pragma once
// The AMF3 decoding engine behind Amf3Reader and the AMF0 reader's switch
// marker. Reads from a ByteInput it does not own and keeps the three reference
// tables (strings, objects, traits) for as long as it lives. On the first error
// it stops: failed() turns true and every later read returns undefined.
#include "AmfValue.h"
#include "ByteInput.h"
#include "ObjectTable.h"
#include "ValueStack.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <vector>

namespace amf {

class ClassAliases;

class Amf3Decoder {
public:
    static constexpr int kMaxDepth = 64;
    // The key ids of the members a record has so far, to find a repeated key.
    using KeyIds = QVarLengthArray<int, 32>;

    Amf3Decoder(ByteInput *in, const ClassAliases *aliases = nullptr, int depth = 0);

    Value read();
    bool failed() const { return m_failed; }
    const QString &error() const { return m_error; }
    qsizetype errorOffset() const { return m_errorOffset; }

private:
    struct Traits {
        QString className;
        QString localName;        // className through the aliases
        QList<QString> sealed;
        QList<int> sealedIds;     // keyId() of each sealed name
        // The names of the last record of the class (the sealed ones first),
        // shared with it: a record whose names are the same shares them too.
        QList<QString> names;
        // By place in names, the string-table entry the name came as (-1
        // where it is not known), for as many places as are known. Only
        // the records of one class share these, so a record whose name is
        // sent as the same one-byte reference as its predecessor's at that
        // place has the same name. `namesSerial` goes up whenever names is
        // replaced, which a record of the class nested in another does.
        std::vector<qint32> nameEntries;
        quint64 namesSerial = 0;
        // The last record of the class made with names of its own, and
        // those names: a record with the same list shares its class name and
        // names (Value::record(like, values)).
        Value shapeOf;
        QList<QString> shapeNames;
        bool dynamic = false;
        bool externalizable = false;
    };

    Value value();
    void pushValue(); // value() onto m_values
    // How many more entries the rest of the input could add to a table that
    // is full, or 0 while it is small (see Amf3Decoder.cpp).
    qsizetype roomWanted(qsizetype size) const
    {
        constexpr qsizetype kSmall = 1024;
        constexpr qsizetype kMostAhead = 1 << 20;
        return size < kSmall ? 0 : std::min(m_in->remaining() / 8, kMostAhead);
    }
    bool u29(quint32 *out);
    bool string(QString *out);
    // As string(); *entry is the string-table index of the text (-1 for the
    // empty text, which the table does not hold).
    bool string(QString *out, int *entry)
    {
        // The common cases inline: a one-byte reference to one of the first
        // 64 texts, and a text of 1 to 63 bytes, its length in one byte.
        if (!m_in->atEnd()) {
            const quint8 b = *m_in->cursor();
            if (!(b & 0x81) && qsizetype(b >> 1) < m_stringCount) {
                m_in->skip(1);
                *out = tableText(b >> 1);
                *entry = b >> 1;
                return true;
            }
            if ((b & 0x81) == 0x01 && b != 0x01 && m_in->remaining() > qsizetype(b >> 1)) {
                m_in->skip(1);
                newText(b >> 1, out, entry);
                return true;
            }
        }
        return stringSlow(out, entry);
    }
    bool stringSlow(QString *out, int *entry);
    // Reads a text of len bytes (that many are left) into *out and the table.
    void newText(qsizetype len, QString *out, int *entry);
    // A member name: as string(), but a one-byte reference only gives its
    // entry (the name is then keyName(keyId(entry))) and copies nothing, and
    // the empty name that ends a record's members gives -1 and leaves *out.
    bool memberName(QString *out, int *entry)
    {
        if (!m_in->atEnd()) {
            const quint8 b = *m_in->cursor();
            if (!(b & 0x81) && qsizetype(b >> 1) < m_stringCount) {
                m_in->skip(1);
                *entry = b >> 1;
                return true;
            }
            if (b == 0x01) {
                m_in->skip(1);
                *entry = -1;
                return true;
            }
        }
        return stringSlow(out, entry);
    }
    // Entry i of the string table as a text of its own (the table only views
    // the texts of the input's arena).
    QString tableText(qsizetype i)
    {
        const quint64 e = m_strings[size_t(i)];
        if (e & kHeldText) return m_heldTexts[qsizetype(e & ~kHeldText)];
        return m_in->texts().textAt(e);
    }
    // The text of a key id, from the program's name pool where there is room.
    const QString &keyName(int id) const { return m_keyNames[size_t(id)]; }
    // One id per distinct text used as a member name: equal names get equal
    // ids whether they came inline or by reference.
    int keyId(int entry)
    {
        if (size_t(entry) < m_entryKeyIds.size()) {
            if (const int id = m_entryKeyIds[size_t(entry)]; id >= 0) return id;
        }
        return newKeyId(entry);
    }
    int newKeyId(int entry);
    int findKeyId(const QString &name);
    bool u29Slow(quint32 *out);
    Value fail(const QString &what);
    Value fail(const QString &what, qsizetype offset);
    bool checkCount(quint32 count, qsizetype minBytesEach, const char *what, qsizetype at);
    // Reads a U29 header. An inline value (low bit set) gives true and the
    // rest of the bits; a reference into the object table gives false with the
    // value in *out (undefined and failed() when the reference is bad).
    bool inlineHeader(const char *what, qsizetype at, quint32 *rest, Value *out);

    void objectRoom()
    {
        if (m_objects.full()) {
            if (const qsizetype more = roomWanted(m_objects.size())) m_objects.reserveMore(more);
        }
    }
    int objectSlot()
    {
        objectRoom();
        return m_objects.reserve();
    }
    void addObject(const Value &v)
    {
        objectRoom();
        m_objects.add(v);
    }

    Value readXml(bool document, qsizetype at);
    Value readDate(qsizetype at);
    Value readArray(qsizetype at);
    Value readObject(qsizetype at);
    Value readByteArray(qsizetype at);
    Value readNumberVector(Type kind, qsizetype at);
    Value readObjectVector(qsizetype at);
    Value readDictionary(qsizetype at);
    // Members' values go on m_values from `base` (the record's first) up.
    // `traits`: the record's class (null for an array's keyed part). The
    // names start as traits->names; *followedAll says the record's names are
    // those (namesOf()), *names then left as it was.
    bool readMembers(QList<QString> *names, qsizetype base, KeyIds *ids, Traits *traits, bool *followedAll);
    // The list of names a class had at `serial`, whose first name is at `data`.
    const QList<QString> &namesOf(const Traits *traits, quint64 serial, const QString *data) const;
    quint64 markKeys(const KeyIds &ids);
    void putMember(QList<QString> *names, qsizetype base, KeyIds *ids, QHash<int, qsizetype> *index, quint64 owner,
                   int id, Value &&v);

    ByteInput *m_in;
    const ClassAliases *m_aliases;
    int m_depth;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = -1;
    // The string table, 8 bytes an entry (a large answer's table has tens
    // of thousands): a text of the input's arena as its place there
    // (TextArena::placeOf(); the arena lives as long as the table), any
    // other text as kHeldText and its index in m_heldTexts.
    static constexpr quint64 kHeldText = quint64(1) << 63;
    std::vector<quint64> m_strings;
    // By string-table entry, the key id of a text used as a member name (-1,
    // or past the end, until it is): names come early in an answer, so this
    // stays short while the table grows.
    std::vector<qint32> m_entryKeyIds;
    qsizetype m_stringCount = 0;    // m_strings.size(), at hand for the inline reads
    QList<QString> m_heldTexts;
    QHash<QString, int> m_keyIdOf;  // by name, once there are more than a few (findKeyId())
    std::vector<QString> m_keyNames; // by key id (NamePool)
    // By key id: the record that last took the key and where. Records are
    // numbered as they start, so a mark from a lower number is stale and one
    // from a higher number (a record nested in this one) says nothing.
    struct KeyMark { quint64 owner = 0; qint32 pos = 0; };
    std::vector<KeyMark> m_keyMarks;
    quint64 m_recordSerial = 0;
    ObjectTable m_objects;
    ValueStack m_values;            // the members of the records being read
    // Each in a place of its own: a record keeps its traits while nested
    // ones add more. (A decoder is made for every message; a table that
    // allocates only when used costs a small one nothing.)
    std::vector<std::unique_ptr<Traits>> m_traits;
    // Lists of names a class had before a record replaced them, kept while
    // records still being read follow them.
    std::vector<QList<QString>> m_retiredNames;
};

} // namespace amf
