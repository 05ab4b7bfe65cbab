#pragma once
// The values of one shape by property name, with the names changed locally
// since the list was last emptied (in the order of their first change).
#include "BoardValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace meetingboard {

class PropertyBag {
public:
    PropertyBag() = default;
    virtual ~PropertyBag() = default;
    PropertyBag(const PropertyBag &) = default;
    PropertyBag &operator=(const PropertyBag &) = default;

    // Stores the value; the name joins the dirty list when the stored value
    // is missing or null or differs (after conversion) from the new one.
    virtual void setProperty(const QString &name, const Value &value);
    // The value, or a missing value.
    virtual Value getProperty(const QString &name) const;
    // The value, or `fallback` when the value is missing, null, false, 0, not
    // a number or empty text.
    virtual Value getPropertyDefault(const QString &name, const Value &fallback) const;
    // The names that have values, in no fixed order.
    virtual QStringList getAllPropertys() const;

    virtual bool isDirty() const { return !m_dirty.isEmpty(); }
    bool isPropertyDirty(const QString &name) const { return m_dirty.contains(name); }
    // The dirty list; a group's bag has none (null).
    virtual const QStringList *getDirty() const { return &m_dirty; }
    virtual void clearDirty() { m_dirty.clear(); }

    // Stores without marking anything dirty (a value the server gave).
    void store(const QString &name, const Value &value) { m_values.insert(name, value); }

private:
    QHash<QString, Value> m_values;
    QStringList m_dirty;
};

} // namespace meetingboard
