#pragma once
// The AMF3 decoding engine behind Amf3Reader and the AMF0 reader's switch
// marker. Reads from a ByteInput it does not own and keeps the three reference
// tables (strings, objects, traits) for as long as it lives. On the first error
// it stops: failed() turns true and every later read returns undefined.
#include "AmfValue.h"
#include "ByteInput.h"
#include "ObjectTable.h"

#include <QList>
#include <QString>
#include <vector>

namespace amf {

class ClassAliases;

class Amf3Decoder {
public:
    static constexpr int kMaxDepth = 64;

    Amf3Decoder(ByteInput *in, const ClassAliases *aliases = nullptr, int depth = 0);

    Value read();
    bool failed() const { return m_failed; }
    const QString &error() const { return m_error; }
    qsizetype errorOffset() const { return m_errorOffset; }

private:
    struct Traits {
        QString className;
        QList<QString> sealed;
        bool dynamic = false;
        bool externalizable = false;
    };

    Value value();
    bool u29(quint32 *out);
    bool string(QString *out);
    Value fail(const QString &what);
    Value fail(const QString &what, qsizetype offset);
    bool checkCount(quint32 count, qsizetype minBytesEach, const char *what, qsizetype at);
    // Reads a U29 header. An inline value (low bit set) gives true and the
    // rest of the bits; a reference into the object table gives false with the
    // value in *out (undefined and failed() when the reference is bad).
    bool inlineHeader(const char *what, qsizetype at, quint32 *rest, Value *out);

    Value readXml(bool document, qsizetype at);
    Value readDate(qsizetype at);
    Value readArray(qsizetype at);
    Value readObject(qsizetype at);
    Value readByteArray(qsizetype at);
    Value readNumberVector(Type kind, qsizetype at);
    Value readObjectVector(qsizetype at);
    Value readDictionary(qsizetype at);
    bool readMembers(Members *members, qsizetype at);

    ByteInput *m_in;
    const ClassAliases *m_aliases;
    int m_depth;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = -1;
    QList<QString> m_strings;
    ObjectTable m_objects;
    QList<Traits> m_traits;
    qsizetype m_recordSizeHint = 0;
};

} // namespace amf
