#pragma once
// A scroll bar for lists that grow while they are shown (a transcript, a
// word list): it repaints only when what it shows changes, and paints in
// bands.
//
// A list that gains a row changes the bar's range; once the handle is at its
// smallest and the list keeps its place (at the end, or at the top), the
// handle does not move, so nothing is painted. A bar that follows the end
// stays at the end when its range grows, in the same step, so a list that
// keeps its last row in view never shows the handle a step short of it. What the bar shows is its
// handle's place and size, and whether there is anything to scroll.
//
// Qt's raster engine hands a fill of more than about a hundred pixel rows to
// its pooled worker threads and waits for them, a wake-up and a wait per fill;
// a tall bar's groove and handle are gradients and lines that high. The bar
// paints itself in bands lower than that, one band at a time, which gives the
// same pixels on this thread alone.
#include "BandedFill.h"

#include <QRect>
#include <QScrollBar>

namespace ui {

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    // The bar is drawn in bands of this height (see BandedFill.h).
    static constexpr int kBand = kUnsplitRows;

    explicit ScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // While on, a bar at the end of its range (and not held by the pointer)
    // stays at the end when the range changes.
    void setFollowsEnd(bool on) { m_followsEnd = on; }
    bool followsEnd() const { return m_followsEnd; }

    // Paint events so far (for tests).
    int paints() const { return m_paints; }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct Shown {
        QRect handle;
        bool empty = false; // nothing to scroll (styles show the bar disabled)
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const;

    Shown m_painted;
    bool m_everPainted = false;
    bool m_followsEnd = false;
    bool m_atEnd = true;
    int m_paints = 0;
};

} // namespace ui
