#include "FileShareItem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace exhibits {

namespace {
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

// toPrecision(3) of a positive or zero value.
QString precision3(double v)
{
    if (v != 0 && std::fabs(v) >= 1000) {
        QString e = QString::number(v, 'e', 2); // "1.00e+03"
        const int at = e.indexOf(u'e');
        const QString mantissa = e.left(at);
        const int exponent = e.mid(at + 1).toInt();
        return mantissa + QStringLiteral("e+") + QString::number(exponent);
    }
    if (v == 0)
        return QStringLiteral("0.00");
    const int digitsBefore = int(std::floor(std::log10(std::fabs(v)))) + 1;
    const int decimals = std::max(0, 3 - digitsBefore);
    QString s = QString::number(v, 'f', decimals);
    // Rounding may carry into a fourth digit (999.9 -> "1000"): exponent form then.
    if (std::fabs(s.toDouble()) >= 1000)
        return precision3(s.toDouble());
    return s;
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
    if (!ok || n != std::trunc(n) || std::fabs(n) > 9.0e15)
        return -1;
    return qint64(n);
}

bool FileShareItem::isCloudItem(const amf::Value &item)
{
    bool ok = false;
    return number(item.get(u"id"), &ok) == -1 && ok;
}

QString FileShareItem::sizeText(double bytes)
{
    if (!std::isfinite(bytes) || bytes < 0)
        bytes = 0;
    if (bytes < 1048576)
        return precision3(bytes / 1024) + QStringLiteral(" KB");
    return precision3(bytes / 1048576) + QStringLiteral(" MB");
}

QString FileShareItem::label(const amf::Value &item)
{
    const amf::Value &name = item.get(u"filename");
    QString text = name.isString() || name.isNumber() ? name.toString() : QString();
    if (!isDirectory(item)) {
        bool ok = false;
        const double size = number(item.get(u"filesize"), &ok);
        text += QStringLiteral(" [") + sizeText(ok ? size : 0) + QLatin1Char(']');
    }
    return text;
}

QString FileShareItem::downloadKey(const QString &accountId, qint64 id)
{
    const QByteArray text = (accountId + QLatin1Char(':') + QString::number(id)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QUrl FileShareItem::downloadAddress(const QString &host, const QString &accountId, qint64 id)
{
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u'?') || host.contains(u'#'))
        return {};
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/fileshare/download.php?fid=") + QString::number(id)
             + QStringLiteral("&key=") + downloadKey(accountId, id));
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QString FileShareItem::localName(const QString &filename)
{
    QString name = filename;
    const int cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == u':')
            continue;
        clean.append(c);
    }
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
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 10000; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace exhibits
