// The markup canvas: the page's background picture and its rotation, the
// selection borders, and the snapshot of the drawing area.
#include "Whiteboard.h"

#include "ResizeBorder.h"
#include "display/ImageNode.h"
#include "display/Stage.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTransform>
#include <cmath>

namespace markup {

namespace {
// Commas separate ids in a selection string, so no usable shape id can equal this marker when both
// stand in the border cache.
const QString kMultiBorderMarker = QStringLiteral(",multi-selection border,");
} // namespace

void Whiteboard::setBackgroundImage(const QImage &image, const QString &url, bool notify)
{
    // The old picture leaves the area while its pointer is still held, as the pointer is what
    // identifies the child to remove.
    if (m_background)
        removeDrawingAreaChild(m_background.get());
    m_background = std::make_shared<ImageNode>(image);
    m_background->setMouseEnabled(true);
    m_backgroundUrl = url;
    // Index 0 puts the picture beneath the shapes.
    if (getDrawingAreaChildIndex(m_background.get()) < 0)
        addDrawingAreaChildAt(m_background, 0);
    centreBackground();
    if (notify)
        dispatchPlain(BACKGROUND_ADDED);
}

// The event goes out on request even when there was no picture to remove.
void Whiteboard::removeBackgroundImage(bool notify)
{
    if (m_background)
        removeDrawingAreaChild(m_background.get());
    m_background.reset();
    m_backgroundUrl.clear();
    if (notify)
        dispatchPlain(BACKGROUND_REMOVED);
}

void Whiteboard::dispatchBackgroundAddedEvent()
{
    dispatchPlain(BACKGROUND_ADDED);
}

// The area is shared, so holding the node is not enough: a picture someone else took out of the
// area counts as absent.
bool Whiteboard::hasBackgroundImage() const
{
    return m_background && getDrawingAreaChildIndex(m_background.get()) >= 0;
}

double Whiteboard::backgroundImageWidth() const
{
    return m_background ? m_background->measuredSize().width() : 0;
}

double Whiteboard::backgroundImageHeight() const
{
    return m_background ? m_background->measuredSize().height() : 0;
}

namespace {
// Exact comparison works because setBackgroundRotation folds its input first: 270 arrives here as
// -90 and 450 as 90. At other angles the unrotated sizes are used.
bool quarterTurn(double degrees)
{
    return degrees == 90 || degrees == -90;
}
} // namespace

double Whiteboard::backgroundImageWidthRotated() const
{
    return quarterTurn(backgroundRotation()) ? backgroundImageHeight() : backgroundImageWidth();
}

double Whiteboard::backgroundImageHeightRotated() const
{
    return quarterTurn(backgroundRotation()) ? backgroundImageWidth() : backgroundImageHeight();
}

double Whiteboard::backgroundRotation() const
{
    return m_background ? m_background->rotation() : 0;
}

void Whiteboard::setBackgroundRotation(double degrees)
{
    if (!m_background)
        return;
    // The display keeps rotations within -180..180, as a quarter turn either way
    // is read back as 90 or -90.
    double r = std::fmod(std::isfinite(degrees) ? degrees : 0, 360);
    // Folds into the range above -180 up to and including 180: 270 becomes -90, -270 becomes 90,
    // and -180 becomes 180. An infinite or undefined angle has already been taken as 0.
    if (r > 180)
        r -= 360;
    else if (r <= -180)
        r += 360;
    m_background->setRotation(r);
    // Centring and the shape check below both read the rotation, so it must be set before them.
    centreBackground();
    if (m_fixedDrawArea)
        hideShapesOffCanvas();
    dispatchPlain(BACKGROUND_ROTATED);
}

void Whiteboard::centreBackground()
{
    if (!m_background)
        return;
    // Centred in the drawing area whatever the rotation: the picture's middle
    // lands on the area's middle.
    const QSizeF area = m_area->measuredSize();
    const QSizeF own = m_background->measuredSize();
    QTransform turn;
    turn.rotate(m_background->rotation());
    // The turn is about the picture's own origin, so its middle moves. A 400 by 200 picture turned
    // by 90 has its middle at (-100, 200); in an 800 by 600 area it is therefore placed at (500,
    // 100).
    const QPointF middle = turn.map(QPointF(own.width() / 2, own.height() / 2));
    m_background->move(area.width() / 2 - middle.x(), area.height() / 2 - middle.y());
}

// Tests only the right and bottom edges, against the turned picture's size. A 400 by 200 picture
// at 90 is 200 wide, so a shape from x 150 with width 80 reaches 230 and is hidden. The test sets
// both outcomes, so a later rotation can bring it back.
void Whiteboard::hideShapesOffCanvas()
{
    const double right = backgroundImageWidthRotated();
    const double bottom = backgroundImageHeightRotated();
    for (const auto &[id, s] : m_shapes) {
        const bool fits = s->x() + s->width() <= right && s->y() + s->height() <= bottom;
        s->setVisible(fits);
        s->setIncludeInLayout(fits);
    }
}

void Whiteboard::clearAllShapeBorders(bool includeMultiBorder, bool cache)
{
    // A caching call starts a new list and forgets an earlier one that was not restored.
    if (cache)
        m_borderCache = QStringList();
    for (const auto &[id, s] : m_shapes) {
        if (s->shapeBorder()) {
            s->setShapeBorder(false);
            if (cache)
                m_borderCache->append(id);
        }
    }
    if (includeMultiBorder && m_multiBorder && getDrawingAreaChildIndex(m_multiBorder.get()) >= 0) {
        removeDrawingAreaChild(m_multiBorder.get());
        if (cache)
            m_borderCache->append(kMultiBorderMarker);
    }
}

void Whiteboard::restoreCachedShapeBorders()
{
    if (!m_borderCache)
        return;
    // Entries are consumed as they are restored, so a second call does nothing. Shapes deleted in
    // between are passed over.
    while (!m_borderCache->isEmpty()) {
        const QString entry = m_borderCache->takeFirst();
        if (entry == kMultiBorderMarker) {
            if (m_multiBorder)
                addDrawingAreaChild(m_multiBorder);
        } else if (ToolBase *s = shape(entry)) {
            s->setShapeBorder(true);
        }
    }
}

Whiteboard::Snapshot Whiteboard::getSnapshot()
{
    // Borders are part of the area's display and would appear in the picture; they return before
    // the event is sent, so listeners find the canvas as it was.
    clearAllShapeBorders(true, true);
    const QSizeF extent = m_area->measuredSize();
    // Rounds up so that a partial last pixel is kept, and holds each side to at least 1, since an
    // image without extent cannot be drawn.
    const QSize logical(std::max(1, int(std::ceil(extent.width()))), std::max(1, int(std::ceil(extent.height()))));
    double scale = SNAPSHOT_DPI / SCREEN_DPI;
    const double longest = std::max(logical.width(), logical.height()) * scale;
    // The usual scale is 300 / 96 = 3.125. An area 4800 wide would give 15000 pixels, so the scale
    // is cut by 12000 / 15000 to 2.5 and the resolution becomes 240.
    if (longest > MAX_SNAPSHOT_SIDE)
        scale *= MAX_SNAPSHOT_SIDE / longest;
    QImage picture = Stage::renderNode(*m_area, scale, logical).convertToFormat(QImage::Format_RGB888);
    const double dpi = scale * SCREEN_DPI;
    // QImage stores resolution in dots per metre and an inch is 0.0254 metres: 300 dpi is written
    // as 11811.
    picture.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    picture.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    Snapshot snap;
    snap.size = picture.size();
    snap.dpi = dpi;
    QBuffer buffer(&snap.png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(picture);
    restoreCachedShapeBorders();
    dispatchPlain(SNAPSHOT_READY);
    return snap;
}

} // namespace markup
