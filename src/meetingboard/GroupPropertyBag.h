#pragma once
// The values of several selected shapes as one bag: reads come from the
// first member, writes go to every member (each member's own dirty list
// records them); the group bag itself is never dirty.
#include "BoardEvent.h"
#include "PropertyBag.h"

#include <QList>

namespace meetingboard {

class GroupPropertyBag : public PropertyBag {
public:
    explicit GroupPropertyBag(QList<ShapePtr> members = {}) : m_members(std::move(members)) {}

    void setProperty(const QString &name, const Value &value) override;
    Value getProperty(const QString &name) const override;
    Value getPropertyDefault(const QString &name, const Value &fallback) const override;
    QStringList getAllPropertys() const override;
    bool isDirty() const override { return false; }
    const QStringList *getDirty() const override { return nullptr; }
    void clearDirty() override {}

    const QList<ShapePtr> &members() const { return m_members; }

private:
    QList<ShapePtr> m_members;
};

} // namespace meetingboard
