#pragma once
// Page images of exhibits, under the app's one rule for pictures from peers
// (ui::PeerPicture: PNG or JPEG told by their first bytes, the declared size
// read before decoding and refused past the pixel limit and kMaxSide, the
// decoder's allocation capped), with the messages the exhibit screens show.
#include <QImage>
#include <QString>

class PageImage {
public:
    static inline const QString NOT_AN_IMAGE = QStringLiteral("This page could not be shown: it is not an image.");
    static inline const QString TOO_LARGE = QStringLiteral("This page could not be shown: the image is too large.");

    // A null image and `error` set when refused.
    static QImage decode(const QByteArray &bytes, QString *error = nullptr);
    static QImage read(const QString &path, QString *error = nullptr);
};
