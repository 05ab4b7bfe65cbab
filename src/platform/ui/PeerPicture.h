#pragma once
// The one rule for pictures from peers (skin and splash pieces, and the
// pictures to come): the format is told by the first bytes (PNG or JPEG
// only), the declared size is read from the header before any decoding and
// refused past a pixel limit, the picture is decoded scaled down to the size
// it is shown at (never up), and the decoder's allocation is capped. A
// refused picture is an error for that picture alone.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ui {

class PeerPicture {
public:
    // Four screens of 1920x1080 unless the setting "ui/maxPicturePixels" (or
    // setMaxPixels) says otherwise; a side past 16384 is refused whatever the count.
    static constexpr qint64 kDefaultMaxPixels = 4ll * 1920 * 1080;
    static constexpr int kMaxSide = 16384;
    static constexpr int kAllocationLimitMB = 64;
    static qint64 maxPixels();
    static void setMaxPixels(qint64 pixels); // <= 0 restores the default

    // The picture in `bytes`, fitted within `shownAt` (keeping its aspect)
    // when larger and `shownAt` is valid; a null image with `error` set when
    // refused or undecodable.
    static QImage read(const QByteArray &bytes, QSize shownAt, QString *error);
};

} // namespace ui
