/*
 * Turns loosely typed shared-file records into the values that the browser and the download need,
 * keeping no state. Numeric fields go through one lenient reader, since ids, sizes and flags may
 * come as numbers, booleans or text. The address functions put the file id and its key into a URL,
 * and the name functions turn a received file name into a local one and then into a path not yet
 * taken.
 */
#include "FileShareItem.h"

#include "exhibits/FileSizeLabel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace exhibits {

namespace {
// Text is trimmed and parsed, so " 12 " gives 12, and a boolean gives 1 or 0. Callers must look at
// ok, because an unreadable value also returns 0.
double number(const amf::Value &v, bool *ok)
{
    *ok = false;
    if (v.isNumber()) {
        *ok = std::isfinite(v.toDouble());
        return v.toDouble();
    }
    if (v.isBool()) {
        *ok = true;
        return v.toBool() ? 1 : 0;
    }
    if (v.isString())
        return v.toString().trimmed().toDouble(ok);
    return 0;
}

} // namespace

bool FileShareItem::isDirectory(const amf::Value &item)
{
    bool ok = false;
    const double n = number(item.get(u"is_dir"), &ok);
    return ok && n != 0;
}

qint64 FileShareItem::fileId(const amf::Value &item)
{
    bool ok = false;
    const double n = number(item.get(u"id"), &ok);
    // Text such as "nan" or "inf" parses as a number: the first differs from its own truncation,
    // the second exceeds the limit. Below 9.0e15 a double still holds every whole number exactly,
    // so the cast is exact. "42" gives 42, 12.5 gives -1.
    if (!ok || n != std::trunc(n) || std::fabs(n) > 9.0e15)
        return -1;
    return qint64(n);
}

bool FileShareItem::isCloudItem(const amf::Value &item)
{
    bool ok = false;
    // Only an id that really reads as -1 counts. For "abc" fileId also returns -1, but this
    // returns false.
    return number(item.get(u"id"), &ok) == -1 && ok;
}

QString FileShareItem::sizeText(double bytes)
{
    // The file-storage client's label, with three significant digits.
    if (!std::isfinite(bytes) || bytes < 0)
        bytes = 0;
    // The cap keeps the conversion to qint64 within range.
    bytes = std::min(bytes, 9.0e15);
    return FileSizeLabel::label(qint64(bytes), 3);
}

QString FileShareItem::label(const amf::Value &item)
{
    const amf::Value &name = item.get(u"filename");
    QString text = name.isString() || name.isNumber() ? name.toString() : QString();
    if (!isDirectory(item)) {
        bool ok = false;
        // A file with no readable size is labelled with a size of 0.
        const double size = number(item.get(u"filesize"), &ok);
        text += QStringLiteral(" [") + sizeText(ok ? size : 0) + QLatin1Char(']');
    }
    return text;
}

QString FileShareItem::downloadKey(const QString &accountId, qint64 id)
{
    // Account "7" and file 42 hash the text "7:42".
    const QByteArray text = (accountId + QLatin1Char(':') + QString::number(id)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QUrl FileShareItem::downloadAddress(const QString &host, const QString &accountId, qint64 id)
{
    // Each of these characters would end the host part early and turn the rest into a path, user
    // name, query or fragment. A port such as ":8443" passes.
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u'?') || host.contains(u'#'))
        return {};
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/fileshare/download.php?fid=") + QString::number(id)
             + QStringLiteral("&key=") + downloadKey(accountId, id));
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QString FileShareItem::localName(const QString &filename)
{
    QString name = filename;
    // Both separators count whatever the platform, so "C:\docs\a.pdf" becomes "a.pdf".
    const int cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (QChar c : name) {
        // Format characters include the invisible marks that reverse text direction, which can
        // make a name look as if it had another extension.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == u':')
            continue;
        clean.append(c);
    }
    // Dots and spaces go in one loop, so " . .x" becomes "x" and no hidden file results.
    while (clean.startsWith(u'.') || clean.startsWith(u' '))
        clean.remove(0, 1);
    clean = clean.trimmed();
    if (clean.size() > 200)
        clean = clean.left(200);
    if (clean.isEmpty() || clean == u"." || clean == u"..")
        return QStringLiteral("download");
    return clean;
}

QString FileShareItem::freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const QFileInfo info(name);
    // completeBaseName cuts at the last dot: "a.tar.gz" becomes "a.tar (2).gz". A name with
    // nothing before that dot is kept whole and gets no suffix.
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 10000; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    // After the numbers 2 to 9999 the empty path tells the caller to give up.
    return {};
}

} // namespace exhibits
