/*
 * Places a pop-over beside its anchor and paints it as a rounded box with an arrow. Placement
 * works in the parent's coordinates: it sizes the callout, picks a side, computes the position,
 * clamps it to the parent and only then derives the arrow's tip. Painting reads nothing but that
 * tip to know which side the arrow is on, so whatever moves or resizes the callout has to run the
 * placement again.
 */
#include "Callout.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int kArrow = 12; // arrow depth; the frame leaves this much room around the content
}

Callout::Callout(QWidget *parent) : Popup(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    // The margin around the body must show what lies beneath, since only the arrow is painted
    // there.
    setAttribute(Qt::WA_TranslucentBackground, true);
    m_layout = new QVBoxLayout(this);
    // 12 for the arrow and 8 of padding, on all four sides because the arrow's side can change
    // with each placement.
    m_layout->setContentsMargins(kArrow + 8, kArrow + 8, kArrow + 8, kArrow + 8);
}

void Callout::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    // The earlier content is destroyed here, so callers must not keep using it.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        m_layout->addWidget(content);
    }
    if (isOpen()) {
        adjustSize();
        updatePlacement();
    }
}

void Callout::open(QWidget *anchor, bool modal)
{
    Popup::open(anchor, modal);
    updatePlacement();
}

void Callout::updatePlacement()
{
    QWidget *a = anchor();
    QWidget *layer = parentWidget();
    if (!a || !layer)
        return;
    // The size has to be settled first: both the choice of side and the position depend on it.
    adjustSize();
    const QRect ar(a->mapTo(layer, QPoint(0, 0)), a->size());
    const int w = width(), h = height();

    // The callout's start on one axis, used for x and y alike. Before and After let the arrow
    // margin overlap the anchor, so the body meets its edge. With an anchor at 100, 40 long, and a
    // callout of 200: Before gives -88, After 128, Middle 20.
    auto along = [](CalloutPosition p, int start, int len, int own) {
        switch (p) {
        case CalloutPosition::Before: return start - own + kArrow;
        case CalloutPosition::Start: return start;
        case CalloutPosition::End: return start + len - own;
        case CalloutPosition::After: return start + len - kArrow;
        case CalloutPosition::Middle:
        case CalloutPosition::Auto: break;
        }
        return start + (len - own) / 2;
    };
    // Auto on one axis alone is not resolved here; `along` then treats it as Middle.
    CalloutPosition hp = m_h, vp = m_v;
    if (hp == CalloutPosition::Auto && vp == CalloutPosition::Auto) {
        // Below the anchor when there is room, else above it; centred across.
        vp = ar.bottom() + h <= layer->height() ? CalloutPosition::After : CalloutPosition::Before;
        hp = CalloutPosition::Middle;
    }
    // Above an anchor with no room above (a button of a top bar) it goes
    // below instead, and the other way round, so it never covers its anchor.
    const bool roomAbove = ar.y() - h + kArrow >= 0;
    const bool roomBelow = ar.bottom() - kArrow + h <= layer->height();
    // The side changes only if the other one has room; with room on neither, the choice stands and
    // the clamp decides.
    if (vp == CalloutPosition::Before && !roomAbove && roomBelow)
        vp = CalloutPosition::After;
    else if (vp == CalloutPosition::After && !roomBelow && roomAbove)
        vp = CalloutPosition::Before;
    int x = along(hp, ar.x(), ar.width(), w);
    int y = along(vp, ar.y(), ar.height(), h);
    if (m_keepBelow && m_keepBelow->isVisible())
        y = qMax(y, m_keepBelow->mapTo(layer, QPoint(0, m_keepBelow->height())).y());
    // The clamp comes last, so staying inside the parent outranks staying below the bar. A callout
    // larger than its parent is put at 0.
    x = qBound(0, x, qMax(0, layer->width() - w));
    y = qBound(0, y, qMax(0, layer->height() - h));
    move(x, y);

    // The arrow points from the side that faces the anchor.
    const QPoint c = ar.center() - QPoint(x, y);
    // The vertical side is asked first, so a callout placed off the anchor on both axes gets its
    // arrow at the top or bottom. The tip stays 24 from the corners: its base, 12 to each side,
    // then lies within the body's width.
    if (vp == CalloutPosition::After)
        m_arrowTip = QPoint(qBound(kArrow * 2, c.x(), w - kArrow * 2), 0);
    else if (vp == CalloutPosition::Before)
        m_arrowTip = QPoint(qBound(kArrow * 2, c.x(), w - kArrow * 2), h);
    else if (hp == CalloutPosition::After)
        m_arrowTip = QPoint(0, qBound(kArrow * 2, c.y(), h - kArrow * 2));
    else if (hp == CalloutPosition::Before)
        m_arrowTip = QPoint(w, qBound(kArrow * 2, c.y(), h - kArrow * 2));
    else
        m_arrowTip = QPoint();
    update();
}

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kArrow, kArrow, -kArrow, -kArrow);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    // A real tip is never the null point, as one of its coordinates is at least 24.
    if (!m_arrowTip.isNull()) {
        const QPointF t = m_arrowTip;
        QPolygonF tri;
        // The side is read back from the tip: y = 0 is the top edge, y = height the bottom, x = 0
        // the left, else the right. The base reaches one pixel into the body so that the two
        // shapes overlap.
        if (t.y() <= 0)
            tri << t << QPointF(t.x() - kArrow, kArrow + 1) << QPointF(t.x() + kArrow, kArrow + 1);
        else if (t.y() >= height())
            tri << t << QPointF(t.x() - kArrow, height() - kArrow - 1) << QPointF(t.x() + kArrow, height() - kArrow - 1);
        else if (t.x() <= 0)
            tri << t << QPointF(kArrow + 1, t.y() - kArrow) << QPointF(kArrow + 1, t.y() + kArrow);
        else
            tri << t << QPointF(width() - kArrow - 1, t.y() - kArrow) << QPointF(width() - kArrow - 1, t.y() + kArrow);
        QPainterPath arrow;
        arrow.addPolygon(tri);
        // One joined path, so no border line is drawn between arrow and body.
        path = path.united(arrow);
    }
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(path);
}

} // namespace ui
