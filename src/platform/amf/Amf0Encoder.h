#pragma once
// The AMF0 encoding engine behind Amf0Writer. Appends to a buffer it does not
// own and keeps the object reference table for as long as it lives: a record or
// array whose payload was written before is sent as a reference. Values AMF0
// cannot carry exactly (byte arrays, E4X XML, vectors, dictionaries,
// externalizable proxies, arrays with both dense and keyed parts) go through
// the switch marker (0x11) as one self-contained AMF3 value.
#include "AmfValue.h"
#include "ByteOutput.h"

#include <QHash>
#include <vector>

namespace amf {

class ClassAliases;

class Amf0Encoder {
public:
    explicit Amf0Encoder(QByteArray *out, const ClassAliases *aliases = nullptr);

    void write(const Value &v);

private:
    static bool needsAmf3(const Value &v);
    void string(const QString &s);
    void shortString(const QByteArray &utf8);
    bool reference(const Value &v);
    void member(const QString &name, const Value &v);
    void members(const MemberList &m); // and the object's end
    void objectEnd();
    void writeArray(const Value &v);
    void writeObject(const Value &v);

    ByteOutput m_out;
    const ClassAliases *m_aliases;
    QHash<const void *, int> m_objectIndex;
    std::vector<Value> m_held;
    int m_objectCount = 0;
};

} // namespace amf
