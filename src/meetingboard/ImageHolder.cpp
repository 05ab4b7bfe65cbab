/*
 * Runs one fetch at a time for the holder and turns its signals into a state, a label text and, in
 * the end, a picture to draw. load() replaces the fetcher and its handlers set the state, while
 * setSize() alone sets the box that the label, frame and picture are laid out in. On screen and in
 * rendered() the picture goes through the same drawPicture(), so mirroring and stretching agree.
 * Sizes are kept as fractions but cut to whole units for drawing.
 */
#include "ImageHolder.h"

#include "BoardValue.h"
#include "ImageFetcher.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <cmath>

namespace meetingboard {

namespace {
// Keeps the sides small enough for the conversions to int in setSize().
constexpr double kMaxSide = 1e6;
}

ImageHolder::ImageHolder(ImageSourcePolicy policy, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_policy(std::move(policy)), m_label(new QGraphicsSimpleTextItem(this))
{
    setAcceptedMouseButtons(Qt::NoButton);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    m_label->setFont(font);
    m_label->setBrush(Qt::black);
    m_label->setAcceptedMouseButtons(Qt::NoButton);
}

ImageHolder::~ImageHolder() = default;

QString ImageHolder::labelText() const
{
    return m_label->text();
}

bool ImageHolder::labelVisible() const
{
    return m_label->isVisible();
}

QPointF ImageHolder::labelPos() const
{
    return m_label->pos();
}

void ImageHolder::setLabel(const QString &text)
{
    m_label->setText(text);
    centreLabel();
}

void ImageHolder::centreLabel()
{
    // Depends on both the text and the box, so it runs after either changes: a 60 by 20 label in a
    // 200 by 100 box goes to (70, 40).
    const QRectF r = m_label->boundingRect();
    m_label->setPos(m_w / 2 - r.width() / 2, m_h / 2 - r.height() / 2);
}

void ImageHolder::load(const QString &address)
{
    if (m_hasAddress && address == m_address)
        return; // one fetch per address, also after a failure
    _loaded = false;
    m_address = address;
    m_hasAddress = true;
    m_state = State::Loading;
    setLabel(QString());
    m_label->setVisible(true);
    // Cancelling first keeps late signals of the old address from changing the new state.
    // deleteLater() is needed because a stateChanged() handler may call load() while this fetcher
    // is still emitting.
    if (m_fetcher) {
        m_fetcher->cancel();
        m_fetcher->deleteLater();
        m_fetcher = nullptr;
        setLabel(QStringLiteral("loading 0%"));
    }
    m_fetcher = new ImageFetcher(m_policy, this);
    connect(m_fetcher, &ImageFetcher::progress, this, [this](qint64 received, qint64 expected) {
        // 50 of 200 bytes shows 25%; without a known length the label stays at 0%.
        const int percent = expected > 0 ? value::roundHalfUp(double(received) / double(expected) * 100) : 0;
        setLabel(QStringLiteral("loading %1%").arg(percent));
    });
    connect(m_fetcher, &ImageFetcher::httpError, this, [this](int) {
        m_state = State::Failed;
        setLabel(HTTP_ERROR);
        emit stateChanged();
    });
    connect(m_fetcher, &ImageFetcher::ioError, this, [this] {
        m_state = State::Failed;
        setLabel(IO_ERROR);
        emit stateChanged();
    });
    connect(m_fetcher, &ImageFetcher::finished, this, [this](const QImage &picture) {
        _loaded = true;
        m_state = State::Loaded;
        m_picture = picture;
        m_label->setVisible(false);
        m_hasBitmap = true;
        prepareGeometryChange();
        update();
        emit stateChanged();
    });
    update();
    m_fetcher->start(QUrl(address));
}

void ImageHolder::setSize(double width, double height)
{
    // Must come before the sizes and the frame change, because boundingRect() is computed from
    // both. NaN and infinity become 0, and -5 is raised to 0.
    prepareGeometryChange();
    m_w = std::isfinite(width) ? std::clamp(width, 0.0, kMaxSide) : 0;
    m_h = std::isfinite(height) ? std::clamp(height, 0.0, kMaxSide) : 0;
    centreLabel();
    m_frame.clear();
    if (!_loaded) {
        m_frame.lineStyle(1, kFrameColour, 1);
        const int w = value::whole(m_w), h = value::whole(m_h);
        m_frame.moveTo(0, 0);
        m_frame.lineTo(0, h);
        m_frame.lineTo(w, h);
        m_frame.lineTo(w, 0);
        m_frame.lineTo(0, 0);
    }
    update();
}

QSizeF ImageHolder::getAspect() const
{
    return _loaded ? QSizeF(m_picture.size()) : QSizeF(0, 0);
}

QRectF ImageHolder::boundingRect() const
{
    // The sizes are -1 until setSize() is called, which gives an empty box here. The frame's
    // bounds are joined in so that nothing is painted outside the item's rectangle.
    const QRectF box(0, 0, std::max(m_w, 0.0), std::max(m_h, 0.0));
    return m_frame.bounds().isNull() ? box : box | m_frame.bounds();
}

QTransform ImageHolder::pictureTransform() const
{
    // The last call on the transform acts first on a point, so the picture is stretched and then
    // mirrored. With a 100 wide picture shown 200 wide in horizontal mode, x = 100 becomes 200,
    // then -200, then 0. The picture must not be null, as its sides are divisors; drawPicture()
    // checks that.
    const double w = std::trunc(m_w), h = std::trunc(m_h);
    QTransform t;
    switch (DRAW_MODE) {
    case DRAW_MODE_VERTICAL:
        t.translate(0, h);
        t.scale(1, -1);
        break;
    case DRAW_MODE_HORIZONTAL:
        t.translate(w, 0);
        t.scale(-1, 1);
        break;
    case DRAW_MODE_BOTH:
        t.translate(w, h);
        t.scale(-1, -1);
        break;
    default:
        break;
    }
    t.scale(w / m_picture.width(), h / m_picture.height());
    return t;
}

void ImageHolder::drawPicture(QPainter *painter) const
{
    const double w = std::trunc(m_w), h = std::trunc(m_h);
    if (!m_hasBitmap || m_picture.isNull() || w < 1 || h < 1)
        return;
    painter->fillRect(QRectF(0, 0, w, h), Qt::white); // transparent parts show white
    painter->save();
    painter->setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    painter->setTransform(pictureTransform(), true);
    painter->drawImage(QPointF(0, 0), m_picture);
    painter->restore();
}

QImage ImageHolder::rendered() const
{
    const double w = std::trunc(m_w), h = std::trunc(m_h);
    // The box may be far larger than the picture, so the output has its own pixel limit: 4096 by
    // 4096 passes, 5000 by 4000 gives a null image.
    if (!m_hasBitmap || w < 1 || h < 1 || w * h > ImageSourcePolicy::kMaxPixels)
        return {};
    QImage out(int(w), int(h), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    drawPicture(&painter);
    return out;
}

void ImageHolder::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The frame goes first so that the picture covers it.
    m_frame.paint(painter);
    drawPicture(painter);
}

} // namespace meetingboard
