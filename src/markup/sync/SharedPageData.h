#pragma once
// One page of an exhibit's markup data object: its number, its image and the
// ids of its shapes in stacking order (the bottom-most first). It travels as
// a typed AMF3 record of class "whiteboard.data.SharedPageData" with its six
// fields sealed in a fixed order; only a record of that class reads back as a
// page (fromValue), anything else is not one.
#include "amf/AmfValue.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace markup {

class SharedPageData {
public:
    static inline const QString CLASS_ALIAS = QStringLiteral("whiteboard.data.SharedPageData");
    // Page records hold at most this many shape ids; the rest of a longer list is dropped.
    static constexpr int MAX_SHAPE_IDS = 20000;

    // Arguments absent or not a number take the defaults ("", 0, an empty list).
    explicit SharedPageData(double pageNumber = 0, const QString &backgroundURL = {}, double backgroundWidth = 0,
                            double backgroundHeight = 0, QStringList shapeIDs = {}, double backgroundRotation = 0);

    static std::optional<SharedPageData> fromValue(const amf::Value &v);
    amf::Value toValue() const;

    double pageNumber = 0;
    QString backgroundURL;
    double backgroundWidth = 0;
    double backgroundHeight = 0;
    double backgroundRotation = 0;
    QStringList shapeIDs;

    QString id() const;
    bool hasBackgroundImage() const { return !backgroundURL.isEmpty(); }
    double backgroundWidthRotated() const;
    double backgroundHeightRotated() const;

    bool hasShapeID(const QString &id) const { return shapeIDs.contains(id); }
    // Removes the first occurrence; false when there was none.
    bool removeShapeID(const QString &id);
    // True when every element of `ids` first occurs in shapeIDs at its own position.
    bool compareShapeIDs(const QStringList &ids) const;

    QString toString() const;
    bool operator==(const SharedPageData &o) const = default;

    // The slot name of page n.
    static QString slotName(double pageNumber);
};

} // namespace markup
