#pragma once
// Shape records as the markup data object keeps them: a list whose element 0
// names the shape's properties joined by "," and whose further elements are
// their values in that order. Here they are turned between the shared
// object's values and the canvas's records, rebuilt into property objects,
// and compared loosely (the text "5" equals the number 5).
#include "amf/AmfValue.h"

#include <QVariant>

namespace markup {

class ShapeRecords {
public:
    // Bounds on what a peer's record may make the canvas build: a record with
    // more elements, or one nested deeper, is read only up to these.
    static constexpr int MAX_ELEMENTS = 4096;
    static constexpr int MAX_DEPTH = 16;

    static amf::Value toValue(const QVariant &v);
    static QVariant toVariant(const amf::Value &v, int depth = 0);

    // Element 0 split at ","; name i gets element i + 1; names without a value get none.
    static QVariantMap propObjectFromArray(const QVariantList &record);
    static QVariantMap propObjectFromValue(const amf::Value &record);

    // True when a name of `now` is missing in `before` or its value differs loosely.
    static bool differs(const QVariantMap &now, const QVariantMap &before);
    static bool looseEquals(const QVariant &a, const QVariant &b);
    // Roughly the bytes a value holds, counted until `limit` is passed.
    static qint64 approxBytes(const amf::Value &v, qint64 limit, int depth = 0);
};

} // namespace markup
