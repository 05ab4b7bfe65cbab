#pragma once
// Page images of exhibits, decoded with a bound: an answer or a file that is
// no image, or whose image is larger than kMaxSide on a side or kMaxPixels
// in all, is refused with a message before any pixel is decoded.
#include <QImage>
#include <QString>

class PageImage {
public:
    static constexpr int kMaxSide = 12000;
    static constexpr qint64 kMaxPixels = qint64(60) * 1000 * 1000;
    static inline const QString NOT_AN_IMAGE = QStringLiteral("This page could not be shown: it is not an image.");
    static inline const QString TOO_LARGE = QStringLiteral("This page could not be shown: the image is too large.");

    // A null image and `error` set when refused.
    static QImage decode(const QByteArray &bytes, QString *error = nullptr);
    static QImage read(const QString &path, QString *error = nullptr);
};
