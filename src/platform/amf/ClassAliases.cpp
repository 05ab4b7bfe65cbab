/*
 * Keeps two hashes as mirrors of each other, so a name has at most one partner either way.
 */
#include "ClassAliases.h"

namespace amf {

void ClassAliases::add(const QString &wireName, const QString &localName)
{
    remove(wireName);
    // After add(A, X), add(B, X) must also drop A, or A would still read as X while X is written
    // as B.
    if (auto it = m_toWire.find(localName); it != m_toWire.end()) {
        m_toLocal.remove(it.value());
        m_toWire.erase(it);
    }
    m_toLocal.insert(wireName, localName);
    m_toWire.insert(localName, wireName);
}

void ClassAliases::remove(const QString &wireName)
{
    if (auto it = m_toLocal.find(wireName); it != m_toLocal.end()) {
        m_toWire.remove(it.value());
        m_toLocal.erase(it);
    }
}

void ClassAliases::clear()
{
    m_toLocal.clear();
    m_toWire.clear();
}

QString ClassAliases::toLocal(const QString &wireName) const
{
    return m_toLocal.value(wireName, wireName);
}

QString ClassAliases::toWire(const QString &localName) const
{
    return m_toWire.value(localName, localName);
}

} // namespace amf
