/*
 * Turns encoded bytes into an image in a fixed order: signature, header size, limits, scaled size
 * and only then the pixels, so a picture past the limits is refused before its pixels are decoded.
 * The pixel limit is one atomic that all calls share, filled from the settings on first use or set
 * directly.
 */
#include "PeerPicture.h"

#include <QBuffer>
#include <QImageReader>
#include "base/CountSetting.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<qint64> g_maxPixels{0}; // 0: not read from the settings yet
}

qint64 PeerPicture::maxPixels()
{
    qint64 v = g_maxPixels.load();
    if (v == 0) { // read once
        v = base::countSetting(QStringLiteral("ui/maxPicturePixels"), kDefaultMaxPixels);
        g_maxPixels.store(v);
    }
    return v;
}

void PeerPicture::setMaxPixels(qint64 pixels)
{
    // Zero would mean "not read yet", so the default is stored in its place and the setting is not
    // consulted again.
    g_maxPixels.store(pixels > 0 ? pixels : kDefaultMaxPixels);
}

QImage PeerPicture::read(const QByteArray &bytes, QSize shownAt, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    QByteArray format;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        format = "png";
    else if (bytes.startsWith("\xFF\xD8\xFF"))
        format = "jpeg";
    else
        return refuse(QStringLiteral("picture: neither PNG nor JPEG"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return refuse(QStringLiteral("picture: no size in its header (%1)").arg(reader.errorString()));
    // At the default limit of 8294400 pixels, 4000x2000 passes and 4000x3000 is refused.
    if (declared.width() > kMaxSide || declared.height() > kMaxSide
        || qint64(declared.width()) * declared.height() > maxPixels())
        return refuse(QStringLiteral("picture of %1x%2 refused, past the limit of %3 pixels")
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(maxPixels()));
    // One side too large is enough. 2000x1000 shown at 500x500 decodes to 500x250; 10000x1 shown
    // at 100x100 would come to 100x0, which expandedTo() raises to 100x1.
    if (shownAt.isValid() && !shownAt.isEmpty()
        && (declared.width() > shownAt.width() || declared.height() > shownAt.height()))
        reader.setScaledSize(declared.scaled(shownAt, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("picture of %1x%2 does not decode: %3")
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(reader.errorString()));
    return image;
}

} // namespace ui
