#pragma once
// The meeting-search cache over the application's list of entries
// {criteria, expirationDate, result}. Entries are appended and live for one
// minute on the app clock (expirationDate holds the clock's milliseconds); an
// entry is still live at the very moment of its expiry. Expired entries are
// dropped during lookups.
#include "amf/AmfValue.h"

#include <QString>

class SearchCache {
public:
    static constexpr qint64 kLifetimeMs = 60000;

    explicit SearchCache(amf::Value &entries) : m_entries(entries) {}

    // The result of the last live entry for `key`; an empty list when none.
    amf::Value lookup(const QString &key);
    void store(const QString &key, const amf::Value &result);

private:
    amf::Value &m_entries;
};
