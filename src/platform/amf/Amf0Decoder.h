#pragma once
// The AMF0 decoding engine behind Amf0Reader. Reads from a ByteInput it does
// not own and keeps the object reference table for as long as it lives. A
// switch marker (0x11) hands the next value to a fresh AMF3 decoder over the
// same input, so offsets in errors stay those of the whole buffer. On the first
// error it stops: failed() turns true and every later read returns undefined.
#include "AmfValue.h"
#include "ByteInput.h"
#include "ObjectTable.h"

#include <QString>

namespace amf {

class ClassAliases;

class Amf0Decoder {
public:
    static constexpr int kMaxDepth = 64;

    explicit Amf0Decoder(ByteInput *in, const ClassAliases *aliases = nullptr);

    Value read();
    bool failed() const { return m_failed; }
    const QString &error() const { return m_error; }
    qsizetype errorOffset() const { return m_errorOffset; }

private:
    Value value();
    Value fail(const QString &what, qsizetype offset);
    bool shortString(QString *out, const char *what);
    bool members(QList<QString> *names, QList<Value> *values);

    Value readReference(qsizetype at);
    Value readObject(qsizetype at, bool typed);
    Value readEcmaArray(qsizetype at);
    Value readStrictArray(qsizetype at);
    Value readAmf3(qsizetype at);

    ByteInput *m_in;
    const ClassAliases *m_aliases;
    int m_depth = 0;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = -1;
    ObjectTable m_objects;
};

} // namespace amf
