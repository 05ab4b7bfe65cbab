#include "PageImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {
QImage readFrom(QIODevice *device, QString *error)
{
    QImageReader reader(device);
    reader.setAutoTransform(false);
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (!reader.canRead())
        return refuse(PageImage::NOT_AN_IMAGE);
    const QSize size = reader.size();
    if (!size.isValid())
        return refuse(PageImage::NOT_AN_IMAGE);
    if (size.width() > PageImage::kMaxSide || size.height() > PageImage::kMaxSide
        || qint64(size.width()) * size.height() > PageImage::kMaxPixels)
        return refuse(PageImage::TOO_LARGE);
    QImage image = reader.read();
    if (image.isNull())
        return refuse(PageImage::NOT_AN_IMAGE);
    return image;
}
} // namespace

QImage PageImage::decode(const QByteArray &bytes, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer, error);
}

QImage PageImage::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = NOT_AN_IMAGE;
        return {};
    }
    return readFrom(&file, error);
}
