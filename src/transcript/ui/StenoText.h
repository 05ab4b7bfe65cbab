#pragma once
// The scrolling transcript list: one row per line (StenoLineModel), drawn by
// StenoLineItem, all rows one height. The font follows the list's width
// unless a size was set by hand; a tap toggles the tapped row's mark while
// this list allows marking; a drag or wheel turn is reported as a swipe.
//
// A scroll area of its own rather than a QListView: with every row the same
// height a row's place is its index times that height, so a change costs the
// same at 100,000 rows as at 1,000 (the stock view lays every row out again
// after an insert). A derived list whose rows differ in height (the chat
// list's wrapped rows) gives its own row geometry through the protected
// rowTop / rowHeightAt / rowAtOffset.
//
// The list catches up with its rows (its scroll range, what it moves and
// what it paints again) on the turn after they change, all of that turn's
// changes at once, and at most once every kCatchUpMs while changes keep
// coming: a feed of 30 lines a second moves the list once for every three
// lines instead of once for each, and no line shows more than kCatchUpMs
// after it came. Until then the list shows its rows as they were.
#include "clock/Clock.h"

#include <QAbstractScrollArea>
#include <QAbstractItemModel>
#include <QModelIndex>
#include <climits>

class StenoLineModel;

class StenoText : public QAbstractScrollArea {
    Q_OBJECT
    // The rows for tools that read lists by their model (the test driver).
    Q_PROPERTY(QAbstractItemModel *model READ itemModel)
public:
    static constexpr int kDefaultFontSize = 47;
    // The list's frame line and the ground inside it.
    static constexpr QRgb kFrame = 0x666666;
    static constexpr QRgb kGround = 0xFFFFFF;

    explicit StenoText(QWidget *parent = nullptr);

    StenoLineModel *rows() const { return m_rows; }
    QAbstractItemModel *itemModel() const;

    // Whether a tap marks rows, per list (a chat list switches its own off).
    bool allowMarkup() const { return m_allowMarkup; }
    void setAllowMarkup(bool on) { m_allowMarkup = on; }
    // Saving and exporting offered: one value for every list.
    static bool allowSave();
    static void setAllowSave(bool on);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    int fontSize() const { return m_fontSize; }
    // 0 switches automatic sizing on; any other value sets the size by hand.
    void setFontSize(int size);
    // The automatic size at width w for the current stamp mode.
    static int autoFontSize(int width);

    // About ten times a second.
    static constexpr int kCatchUpMs = 100;
    // Catches up with the rows now if it has not yet.
    void catchUp();

    // Scrolls to the end now, and once more on the next frame when the last
    // row's place is known.
    void scrollToBottom();
    void scrollToRatio(double ratio);
    // While on, a list showing its end keeps showing it as rows come.
    void setFollowsEnd(bool on);
    void ensureIndexIsVisible(int row);

    // The height of a one-line row at the current font.
    int rowHeight() const { return m_rowHeight; }
    // The row under a point of the viewport (invalid when none).
    QModelIndex indexAt(const QPoint &p) const;
    // Where row `index` stands in the viewport.
    QRect visualRect(const QModelIndex &index) const;
    enum class Hint { Visible, AtBottom };
    void scrollTo(const QModelIndex &index, Hint hint = Hint::Visible);

signals:
    // Raised whenever a font size is applied (by hand or computed).
    void resizeSteno(int data);
    // A tap toggled row i's mark to `marked`.
    void rowTapped(int row, bool marked);
    // The user moved the list by hand.
    void swiped();
    void autoSizeChanged(bool on);

protected:
    // A derived list's own row renderer, owned by the list.
    StenoText(class StenoLineItem *renderer, QWidget *parent);
    StenoLineItem *renderer() const { return m_item; }
    // Row geometry in content coordinates (0 is the top of the first row).
    virtual qint64 rowTop(int row) const;
    virtual int rowHeightAt(int row) const;
    // The row at content offset y (may be past the last row).
    virtual qint64 rowAtOffset(qint64 y) const;
    // Called before the scroll range is set, after a change of rows, font or
    // width: a derived list measures its rows here.
    virtual void measureRows() {}
    // The scroll range follows the rows.
    void updateScroll();

    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void applyAuto();
    void rowsChanged(const QModelIndex &top, const QModelIndex &bottom);
    // Rows from `first` were inserted or removed.
    void rowsMoved(int first);
    void catchUpSoon();
    // Forgets what the next catch-up would do (everything is painted anew).
    void forgetChanges();
    // Repaints the rows on screen from `row` down.
    void repaintFrom(int row);
    void applyFont(int size, int data);
    void measureRowHeight();
    // Rows first..last are to be painted again before the next paint (a
    // hint: what a scroll need not move).
    void notePending(int first, int last);

    StenoLineModel *m_rows;
    class StenoLineItem *m_item;
    int m_rowHeight = 1;
    // Since the last catch-up: the first row inserted or removed, and the
    // rows changed in place (none while top > bottom).
    int m_movedFrom = INT_MAX;
    int m_changedTop = INT_MAX;
    int m_changedBottom = -1;
    qint64 m_caughtUpAt = -kCatchUpMs;
    clk::Timer m_catchUp;
    // The rows to be painted again since the last paint, when they are one
    // run of rows (m_pendingFirst > m_pendingLast: none, or not one run).
    int m_pendingFirst = 1;
    int m_pendingLast = 0;
    bool m_pendingRun = true;
    bool m_allowMarkup = true;
    bool m_autoSize = true;
    int m_fontSize = kDefaultFontSize;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragged = false;
};
