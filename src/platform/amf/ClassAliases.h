#pragma once
// Maps wire class names (what the remote side calls a typed record) to the
// local names the app uses, and back. Decoding a registered wire name gives a
// plain typed record carrying the local name; writing a record of a local name
// puts the wire name back. A name not registered passes through unchanged, so
// an unknown class decodes as a record that keeps its class name and is written
// back exactly. Nothing is ever constructed from a class name: every typed
// object stays an amf::Value.
#include <QHash>
#include <QString>

namespace amf {

class ClassAliases {
public:
    // Registers wire <-> local; a later registration of either name replaces
    // the earlier pair.
    void add(const QString &wireName, const QString &localName);
    void remove(const QString &wireName);
    void clear();

    QString toLocal(const QString &wireName) const;
    QString toWire(const QString &localName) const;
    bool isEmpty() const { return m_toLocal.isEmpty(); }

private:
    QHash<QString, QString> m_toLocal;
    QHash<QString, QString> m_toWire;
};

} // namespace amf
