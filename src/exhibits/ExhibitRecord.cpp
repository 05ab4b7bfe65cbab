/*
 * Turns loosely typed members of an exhibit record into numbers, texts, page counts and file
 * names. number() and text() do the reading, and the size, count and name readers build on them,
 * so a member may arrive as a number or as a string. pageFileName() puts the id and the extension
 * through their form checks before it joins them to a name.
 */
#include "ExhibitRecord.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

double ExhibitRecord::number(const amf::Value &record, const QString &key, double fallback, double notNumber)
{
    if (!record.contains(key))
        return fallback;
    const amf::Value &v = record.get(key);
    if (v.isNumber())
        return std::isfinite(v.toDouble()) ? v.toDouble() : notNumber;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : notNumber;
    }
    return notNumber;
}

QString ExhibitRecord::text(const amf::Value &record, const QString &key)
{
    const amf::Value &v = record.get(key);
    if (v.isInt())
        return QString::number(v.toInt());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole double goes through qint64, so 1234567.0 gives "1234567"; the bound keeps that
        // cast in range. A fraction or a larger value is written with up to 17 significant digits.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isString())
        return v.toString();
    return {};
}

bool ExhibitRecord::isValidFileId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,18}$"));
    return form.match(id).hasMatch();
}

qint64 ExhibitRecord::declaredSize(const amf::Value &record)
{
    const double d = number(record, XF_Filesize, double(kAssumedFileSize));
    if (d <= 0)
        return 0;
    // Casting a double beyond the range of qint64 is undefined, so huge sizes are capped; a
    // fraction is cut off, 1000.7 giving 1000.
    return d >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(d);
}

int ExhibitRecord::pageCount(const amf::Value &record)
{
    // An XF_Pages that is present decides alone, even when it is unreadable: the count is then 0
    // and XF_SplitAssets is not looked at.
    if (record.contains(XF_Pages)) {
        const double d = number(record, XF_Pages, 0);
        return d > 0 && d < 1.0e6 ? int(d) : 0;
    }
    const QString assets = text(record, XF_SplitAssets);
    // Splitting an empty text would still give one item, hence the test; "a, b, c" counts as 3.
    return assets.isEmpty() ? 0 : int(assets.split(QStringLiteral(", ")).size());
}

int ExhibitRecord::pages(amf::Value &record)
{
    const int n = pageCount(record);
    if (!record.contains(XF_Pages))
        record.set(XF_Pages, amf::Value(n));
    return n;
}

QString ExhibitRecord::extension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

bool ExhibitRecord::isSafeExtension(const QString &extension)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return form.match(extension).hasMatch();
}

QString ExhibitRecord::pageFileName(const amf::Value &record, int page)
{
    const QString id = fileId(record);
    const QString name = fileName(record);
    if (!isValidFileId(id) || page < 0)
        return {};
    QString ext;
    // With id 42, "brief.pdf" gives "42_0.pdf" for page 0 and "42_3.png" for page 3, while
    // "photo.JPG" gives "42_1.JPG" for page 1.
    if (isPdf(name))
        ext = page == 0 ? QStringLiteral("pdf") : QStringLiteral("png");
    else if (page == 0)
        return {};
    else
        ext = extension(name);
    if (!isSafeExtension(ext))
        return {};
    return QStringLiteral("%1_%2.%3").arg(id).arg(page).arg(ext);
}
