/*
 * Shows a page image in a scroll area by sizing the content widget and letting it paint the image
 * stretched to that size. setImage(), zoomTo(), pinch() and resizing all lead to apply(), which
 * keeps a copy of the zoom and computes the size. The caller owns the PageZoom it passes in, and
 * pinch() and zoomTo() change that object as well.
 */
#include "PageArea.h"

#include "ui/GestureFilter.h"

#include <QPainter>

class PageArea::Content : public QWidget {
public:
    explicit Content(PageArea *area) : QWidget(area), m_area(area) { setObjectName(QStringLiteral("Main_grp")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage &image = m_area->m_image;
        if (image.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image);
        p.setPen(QPen(Qt::black, 1));
        // One pixel less each way keeps the right and bottom lines inside the widget, as
        // drawRect() reaches one pixel beyond its size.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    PageArea *m_area;
};

PageArea::PageArea(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("Preview_scr"));
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    m_content = new Content(this);
    setWidget(m_content);
    auto *gestures = new ui::GestureFilter(m_content);
    connect(gestures, &ui::GestureFilter::pinched, this, [this](double f, QPointF) { emit pinched(f); });
    m_content->hide();
}

void PageArea::setImage(const QImage &image)
{
    m_image = image;
    m_content->setVisible(!image.isNull());
    apply(m_zoom);
}

void PageArea::clear()
{
    m_image = QImage();
    m_content->hide();
}

double PageArea::laidOutWidth() const
{
    return m_zoom.fitted() ? viewport()->width() : m_image.width();
}

QSize PageArea::contentSize() const
{
    return m_content->size();
}

void PageArea::apply(const PageZoom &zoom)
{
    // Kept even without an image, so that the next setImage() is laid out with it.
    m_zoom = zoom;
    if (m_image.isNull())
        return;
    QSize size;
    if (zoom.fitted()) {
        // Fits the whole page: 1000 by 2000 in a 500 by 500 viewport becomes 250 by 500.
        size = m_image.size().scaled(viewport()->size(), Qt::KeepAspectRatio);
    } else {
        size = QSize(qMax(1, qRound(m_image.width() * zoom.scale())), qMax(1, qRound(m_image.height() * zoom.scale())));
    }
    m_content->resize(size.expandedTo(QSize(1, 1)));
    // A new image of the same size causes no resize, so the repaint is asked for here.
    m_content->update();
}

void PageArea::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    if (m_zoom.fitted())
        apply(m_zoom);
}

QWidget *PageArea::content() const
{
    return m_content;
}

bool PageArea::pinch(PageZoom &zoom, double factor)
{
    const bool wasFitted = zoom.fitted();
    if (wasFitted) {
        // Applied before the step, since laidOutWidth() reads the stored zoom and would otherwise
        // still give the viewport's width.
        zoom.naturalSize();
        apply(zoom);
    }
    const bool stepped = zoom.pinch(factor, laidOutWidth());
    if (stepped)
        apply(zoom);
    // Leaving the fitted state counts as a change even if the step itself was not taken.
    return stepped || wasFitted;
}

void PageArea::zoomTo(PageZoom &zoom, int percent)
{
    zoom.setPercent(percent);
    apply(zoom);
}
