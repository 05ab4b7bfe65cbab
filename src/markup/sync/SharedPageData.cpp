/*
 * Converts a page record between its in-memory form and the AMF value kept in the data object, and
 * derives the slot name from the page number. Reading is tolerant inside a record of the right
 * class: unusable numbers become 0 and ids that are not strings are passed over, while a value of
 * another kind yields no page at all. The remaining methods answer questions about the image's
 * turned size and the shape list from the record's own fields.
 */
#include "SharedPageData.h"

#include "ecma/EcmaNumber.h"

#include <cmath>

namespace markup {

namespace {
// NaN and both infinities become 0. NaN is unequal to itself, so a record holding one would not
// equal its own copy under the defaulted operator==.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }
// Positions matter: fromValue and toValue both index this array with fixed numbers, so moving or
// inserting a name means changing both.
const QString kFields[] = {QStringLiteral("pageNumber"),       QStringLiteral("backgroundURL"),
                           QStringLiteral("backgroundWidth"),  QStringLiteral("backgroundHeight"),
                           QStringLiteral("backgroundRotation"), QStringLiteral("shapeIDs")};
} // namespace

SharedPageData::SharedPageData(double pageNumber, const QString &backgroundURL, double backgroundWidth,
                               double backgroundHeight, QStringList shapeIDs, double backgroundRotation)
    : pageNumber(finiteOr0(pageNumber)), backgroundURL(backgroundURL), backgroundWidth(finiteOr0(backgroundWidth)),
      backgroundHeight(finiteOr0(backgroundHeight)), backgroundRotation(finiteOr0(backgroundRotation)),
      shapeIDs(std::move(shapeIDs))
{
}

std::optional<SharedPageData> SharedPageData::fromValue(const amf::Value &v)
{
    if (!v.isRecord() || v.className() != CLASS_ALIAS || v.isExternalizable())
        return std::nullopt;
    SharedPageData p;
    p.pageNumber = finiteOr0(v.get(kFields[0]).toDouble());
    if (v.get(kFields[1]).isString())
        p.backgroundURL = v.get(kFields[1]).toString();
    p.backgroundWidth = finiteOr0(v.get(kFields[2]).toDouble());
    p.backgroundHeight = finiteOr0(v.get(kFields[3]).toDouble());
    p.backgroundRotation = finiteOr0(v.get(kFields[4]).toDouble());
    const amf::Value &ids = v.get(kFields[5]);
    // The cap counts the elements looked at, not the ids kept: an element that is not a string is
    // skipped but still uses up a place.
    const int n = std::min(ids.size(), MAX_SHAPE_IDS);
    p.shapeIDs.reserve(n);
    for (int i = 0; i < n; ++i)
        if (ids.at(i).isString())
            p.shapeIDs.append(ids.at(i).toString());
    return p;
}

amf::Value SharedPageData::toValue() const
{
    QList<amf::Value> ids;
    ids.reserve(shapeIDs.size());
    for (const QString &s : shapeIDs)
        ids.append(s);
    amf::Value v = amf::Value::record({{kFields[0], pageNumber},
                                       {kFields[1], backgroundURL},
                                       {kFields[2], backgroundWidth},
                                       {kFields[3], backgroundHeight},
                                       {kFields[4], backgroundRotation},
                                       {kFields[5], amf::Value::list(ids)}},
                                      CLASS_ALIAS);
    v.setTraits(false, 6);
    return v;
}

QString SharedPageData::slotName(double n)
{
    // Whole numbers are written without a decimal point, so page 3 gives "page_3".
    return QStringLiteral("page_") + ecma::numberToString(n);
}

QString SharedPageData::id() const { return slotName(pageNumber); }

// A quarter turn either way swaps the sides: an 800 by 600 image at 90 or -90 has a turned width
// of 600 and height of 800. At 0 or 180 the stored sides are returned.
double SharedPageData::backgroundWidthRotated() const
{
    return std::abs(backgroundRotation) == 90 ? backgroundHeight : backgroundWidth;
}

double SharedPageData::backgroundHeightRotated() const
{
    return std::abs(backgroundRotation) == 90 ? backgroundWidth : backgroundHeight;
}

bool SharedPageData::removeShapeID(const QString &id)
{
    const qsizetype i = shapeIDs.indexOf(id);
    if (i < 0)
        return false;
    shapeIDs.removeAt(i);
    return true;
}

// A repeated id fails, since indexOf finds the first occurrence: for {a, a} the second a is found
// at 0, not 1. Extra ids at the end of shapeIDs are not looked at, so {a} matches a page holding
// {a, b}, and an empty list matches every page.
bool SharedPageData::compareShapeIDs(const QStringList &ids) const
{
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (shapeIDs.indexOf(ids[i]) != i)
            return false;
    return true;
}

QString SharedPageData::toString() const
{
    return QStringLiteral("pageNumber: ") + ecma::numberToString(pageNumber) + QStringLiteral("\nbackgroundURL: ")
        + backgroundURL + QStringLiteral("\nshapeIDs: ") + shapeIDs.join(QLatin1Char(','));
}

} // namespace markup
