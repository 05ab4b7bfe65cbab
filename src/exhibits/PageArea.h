#pragma once
// The page area of the exhibit preview and the saved-exhibit viewer: a
// scroller (Preview_scr) around the zoomed content (Main_grp), which paints
// the page image (exhibitImage_bi) and a thin black outline around it. The
// image is painted scaled, never copied at the zoomed size, so a deep zoom
// costs no memory. Pinches on the content come out as pinched(factor).
#include "PageZoom.h"

#include <QImage>
#include <QScrollArea>

class PageArea : public QScrollArea {
    Q_OBJECT
public:
    explicit PageArea(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void clear();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }
    // Lays the content out as `zoom` says.
    void apply(const PageZoom &zoom);
    // One pinch step on `zoom` (a fitted page goes to natural size first);
    // true when the zoom shown has changed.
    bool pinch(PageZoom &zoom, double factor);
    // The zoom widget's value on `zoom`.
    void zoomTo(PageZoom &zoom, int percent);
    // The content's width before the zoom scale (the image's natural width
    // at natural size, the area's width when fitted).
    double laidOutWidth() const;
    // The painted page's size.
    QSize contentSize() const;
    QWidget *content() const;

signals:
    void pinched(double factor);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    class Content;
    Content *m_content;
    QImage m_image;
    PageZoom m_zoom;
};
