#pragma once
// The picture of a board image shape: it fetches the picture of an address
// once, shows a grey placeholder frame and a label (progress, or the error
// text) while it has none, and then shows the picture stretched to the
// requested size, mirrored by the drawing mode.
#include "Graphics.h"
#include "ImageSourcePolicy.h"

#include <QGraphicsObject>
#include <QImage>

class QGraphicsSimpleTextItem;

namespace meetingboard {

class ImageFetcher;

class ImageHolder : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr int DRAW_MODE_NORMAL = 1;
    static constexpr int DRAW_MODE_HORIZONTAL = 2;
    static constexpr int DRAW_MODE_VERTICAL = 3;
    static constexpr int DRAW_MODE_BOTH = 4;
    static constexpr quint32 kFrameColour = 0xCCCCCC;
    static inline const QString HTTP_ERROR = QStringLiteral("Image HTTP Error");
    static inline const QString IO_ERROR = QStringLiteral("Image IO Error");

    enum class State { Empty, Loading, Failed, Loaded };

    explicit ImageHolder(ImageSourcePolicy policy, QGraphicsItem *parent = nullptr);
    ~ImageHolder() override;

    int DRAW_MODE = DRAW_MODE_NORMAL;
    bool _loaded = false;

    void load(const QString &address);
    void setSize(double width, double height);
    // The picture's natural size once loaded, else 0 by 0.
    QSizeF getAspect() const;

    State state() const { return m_state; }
    QString address() const { return m_address; }
    QString labelText() const;
    bool labelVisible() const;
    QPointF labelPos() const;
    QSizeF requestedSize() const { return {m_w, m_h}; }
    const Graphics &frame() const { return m_frame; }
    // The picture as shown (the requested size, mirrored), or a null image.
    QImage rendered() const;
    ImageFetcher *fetcher() const { return m_fetcher; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

signals:
    void stateChanged();

private:
    void setLabel(const QString &text);
    void centreLabel();
    void drawPicture(QPainter *painter) const;
    QTransform pictureTransform() const;

    ImageSourcePolicy m_policy;
    ImageFetcher *m_fetcher = nullptr;
    QGraphicsSimpleTextItem *m_label;
    Graphics m_frame;
    QString m_address;
    bool m_hasAddress = false;
    QImage m_picture;
    bool m_hasBitmap = false;
    double m_w = -1, m_h = -1;
    State m_state = State::Empty;
};

} // namespace meetingboard
