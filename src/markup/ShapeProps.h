#pragma once
// The current settings of each drawing tool, created from the tool's fixed
// defaults the first time a tool is named; a newly drawn shape takes its
// properties from them. Only shape kinds have settings; values are stored as
// given, without conversion or range test.
#include <QHash>
#include <QString>
#include <QVariantMap>

namespace markup {

class ShapeProps {
public:
    // The ten shape kinds in the canvas's order.
    static const QStringList &shapeKinds();
    // The defaults of a shape kind; empty for other names.
    static QVariantMap defaults(const QString &tool);

    bool setShapeProperty(const QString &tool, const QString &key, const QVariant &value);
    bool setShapeProperties(const QString &tool, const QVariantMap &values);
    QVariant getShapeProperty(const QString &tool, const QString &key);
    // A copy of the tool's settings (a new empty record for other names).
    QVariantMap getShapeProperties(const QString &tool);
    // The stored settings themselves, so that changes persist; none for a
    // name that is not a shape kind.
    QVariantMap *settings(const QString &tool);

private:
    QHash<QString, QVariantMap> m_props;
};

} // namespace markup
