#pragma once
// A marked-up exhibit held in a harness's data object (no server): page
// records and shape records written as the sync manager writes them (the
// shape's own record for the given properties, unless `raw`), and an
// AppSharedDataMgr over them whose data server is `dataServer`.
#include "AppSharedDataMgr.h"
#include "ShapeClasses.h"
#include "ShapeRecords.h"
#include "SharedPageData.h"
#include "rtmp/SharedObject.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>

namespace exhibitrig {

// A shape record as the object keeps it: the names, then their values.
inline amf::Value shapeRecord(const QVariantMap &props)
{
    QVariantList list{QStringList(props.keys()).join(QLatin1Char(','))};
    for (auto it = props.constBegin(); it != props.constEnd(); ++it)
        list << it.value();
    return markup::ShapeRecords::toValue(list);
}

// The record a shape of this kind writes for these properties (its own
// derived values, such as a stamp's line places, included).
inline QVariantMap asWritten(const QVariantMap &props)
{
    const markup::ShapeClass *kind = markup::ShapeClasses::find(props.value("className").toString());
    if (!kind)
        return props;
    QVariantMap copy = props;
    return kind->create(&copy)->allShapeProperties();
}

inline QVariantMap rect(const QString &id, double x, double y, double w, double h)
{
    return {{"id", id},          {"className", "rect"},    {"x", x},         {"y", y},
            {"width", w},        {"height", h},            {"lineThickness", 4}, {"lineColor", 0x00AA00u},
            {"lineAlpha", 100},  {"fillColor", 0x0000FFu}, {"fillAlpha", 100}};
}

inline QVariantMap text(const QString &id, double x, double y, const QString &t)
{
    return {{"id", id},           {"className", "text"}, {"x", x},           {"y", y},
            {"width", 200},       {"height", 60},        {"fontFamily", "DejaVu Sans"},
            {"fontSize", 20},     {"fontColor", 0u},     {"bold", false},    {"italic", false},
            {"underline", false}, {"text", t}};
}

inline QVariantMap exhibitStamp(const QString &id, double x, double y)
{
    return {{"id", id},
            {"className", "exhibitStamp"},
            {"x", x},
            {"y", y},
            {"width", 150},
            {"height", 100},
            {"borderThickness", 4},
            {"borderColor", 0x000000u},
            {"borderAlpha", 100},
            {"fontFamily", "DejaVu Sans"},
            {"fontColor", 0u},
            {"fillColor", 0xAEDFEEu},
            {"fillAlpha", 100},
            {"exhibitName", "Exhibit 7"},
            {"exhibitHeading", "Plaintiff"},
            {"exhibitWitness", "J. Doe"},
            {"exhibitDate", "1/2/2026"},
            {"exhibitInitials", "AB"}};
}

inline QVariantMap pictureStamp(const QString &id, double x, double y)
{
    return {{"id", id}, {"className", "stamp"}, {"x", x}, {"y", y}, {"width", 60}, {"height", 60}, {"type", 1}};
}

struct Exhibit {
    rtmp::SharedObject data{QStringLiteral("exhibit_v2"), true};
    std::unique_ptr<markup::AppSharedDataMgr> mgr;

    explicit Exhibit(const QString &dataServer, double shownPage = 1)
        : mgr(std::make_unique<markup::AppSharedDataMgr>(nullptr, nullptr, QStringLiteral("exhibit_v2"), dataServer,
                                                         false, shownPage))
    {
        mgr->attachDataObject(&data);
    }
    ~Exhibit() { mgr.reset(); }

    void page(double n, const QString &url, double w, double h, const QList<QVariantMap> &shapes,
              double rotation = 0, const QStringList &extraIds = {}, bool raw = false)
    {
        QStringList ids;
        for (const QVariantMap &s : shapes) {
            ids << s.value("id").toString();
            data.setProperty(s.value("id").toString(), shapeRecord(raw ? s : asWritten(s)));
        }
        data.setProperty(markup::SharedPageData::slotName(n),
                         markup::SharedPageData(n, url, w, h, ids + extraIds, rotation).toValue());
    }
};

// A picture of one colour as PNG bytes, as the image service answers.
inline QByteArray solidPng(int w, int h, const QColor &colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

inline QString imageUrl(const QString &dataServer, int page)
{
    return dataServer + "/nstorage/exhibitImage.php?xf=ab&page=" + QString::number(page);
}

// The golden text under tests/markup/sync/golden; a differing text is left
// beside the test binary as <name>.actual for a diff.
inline bool matchesGolden(const QString &name, const QString &text)
{
    QFile f(QStringLiteral(TELL_SOURCE_DIR "/tests/markup/sync/golden/") + name);
    const QString want = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    if (want == text)
        return true;
    QFile out(name + QStringLiteral(".actual"));
    if (out.open(QIODevice::WriteOnly))
        out.write(text.toUtf8());
    return false;
}

} // namespace exhibitrig
