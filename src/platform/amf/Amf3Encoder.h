#pragma once
// The AMF3 encoding engine behind Amf3Writer and the AMF0 writer's switch
// marker. Appends to a buffer it does not own and keeps the string, object and
// trait reference tables for as long as it lives. Compound values that share
// one payload are written once and then referenced; the encoder holds a copy of
// each so that a payload cannot be freed and its address reused meanwhile.
#include "AmfValue.h"
#include "ByteOutput.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace amf {

class ClassAliases;

class Amf3Encoder {
public:
    Amf3Encoder(QByteArray *out, const ClassAliases *aliases = nullptr);

    void write(const Value &v);

private:
    void u29(quint32 v);
    void string(const QString &s);
    // Writes a reference and returns true if v's payload was written before;
    // otherwise enters it in the table.
    bool reference(const Value &v);
    void inlineHeader(qsizetype lengthOrCount);
    void writeArray(const Value &v);
    void writeObject(const Value &v);
    void writeVector(const Value &v);
    void writeDictionary(const Value &v);
    QString wireName(const QString &local) const;

    ByteOutput m_out;
    const ClassAliases *m_aliases;
    QHash<QString, int> m_strings;
    QHash<const void *, int> m_objectIndex;
    std::vector<Value> m_held;
    int m_objectCount = 0;
    // Traits are keyed by their parts as they stand (never joined into one
    // text, where names holding the joiner would collide).
    QHash<QString, int> m_extTraits;           // externalizable: by class name
    QHash<QString, int> m_plainTraits[2];      // no sealed names: by class name, [dynamic]
    QHash<QStringList, int> m_sealedTraits[2]; // class name then sealed names, [dynamic]
    int m_traitsCount = 0;
    template <typename Key>
    int traitsIndex(QHash<Key, int> &table, const Key &key, bool *known);
};

} // namespace amf
