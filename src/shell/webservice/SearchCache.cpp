/*
 * Works on the caller's list by reference, so SearchCache objects made over the same list share
 * its entries and the list must outlive them. Looking up first purges, then scans; storing only
 * appends.
 */
#include "SearchCache.h"

#include "clock/Clock.h"

amf::Value SearchCache::lookup(const QString &key)
{
    amf::Value found = amf::Value::list();
    if (!m_entries.isList())
        return found;
    const double now = double(clk::Clock::instance().nowMs());
    QList<amf::Value> &entries = m_entries.itemsRef();
    entries.removeIf([now](const amf::Value &e) { return !e.isRecord() || e["expirationDate"].toDouble() < now; });
    for (const amf::Value &e : std::as_const(entries)) {
        // The scan runs to the end so that a later entry for the same key wins.
        if (e["criteria"].toString() == key)
            found = e["result"];
    }
    return found;
}

void SearchCache::store(const QString &key, const amf::Value &result)
{
    if (!m_entries.isList())
        m_entries = amf::Value::list();
    // Stored at 1000, an entry is found up to 61000 and dropped at 61001.
    const double expiry = double(clk::Clock::instance().nowMs() + kLifetimeMs);
    m_entries.append(amf::Value::record({{"criteria", key}, {"expirationDate", expiry}, {"result", result}}));
}
