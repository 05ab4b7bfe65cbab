#pragma once
// What a widget shows on screen (the window's backing store, offscreen)
// beside what a fresh paint of it gives, and a count of the pixel rows its
// paint events covered: for lists that move what is on screen and paint
// only what changes.
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

namespace screenpixels {

inline QImage shown(QWidget *w)
{
    const QImage window = w->screen()->grabWindow(w->window()->winId()).toImage();
    return window.copy(QRect(w->mapTo(w->window(), QPoint()), w->size())).convertToFormat(QImage::Format_RGB32);
}

inline QImage fresh(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Installed on a widget: the pixel rows its paint events covered.
class PaintedRows : public QObject {
public:
    int rows = 0;
    int events = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++events;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                rows += r.height();
        }
        return false;
    }
};

} // namespace screenpixels
