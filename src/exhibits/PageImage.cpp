#include "PageImage.h"

#include "ui/PeerPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

QImage PageImage::decode(const QByteArray &bytes, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    // The size first, to tell a page too large from one that is no image.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid())
        return refuse(NOT_AN_IMAGE);
    if (size.width() > ui::PeerPicture::kMaxSide || size.height() > ui::PeerPicture::kMaxSide
        || qint64(size.width()) * size.height() > ui::PeerPicture::maxPixels())
        return refuse(TOO_LARGE);
    QString why;
    const QImage image = ui::PeerPicture::read(bytes, QSize(), &why);
    if (image.isNull())
        return refuse(NOT_AN_IMAGE);
    return image;
}

QImage PageImage::read(const QString &path, QString *error)
{
    QFile file(path);
    // A page file is at most what the store keeps of one page.
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(256) * 1024 * 1024) {
        if (error)
            *error = NOT_AN_IMAGE;
        return {};
    }
    return decode(file.readAll(), error);
}
