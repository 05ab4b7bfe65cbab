#pragma once
// The board's drawing area: a scrolling view over the board's scene. Presses,
// moves, releases and keys go to the board in board coordinates; in scroll
// mode a drag pans the view instead and the board gets nothing.
#include <QGraphicsView>
#include "meetingboard/WhiteboardManager.h"

#include <QPointer>

namespace meetingboard {

class WhiteboardManager;

class BoardView : public QGraphicsView {
    Q_OBJECT
public:
    explicit BoardView(WhiteboardManager *board, QWidget *parent = nullptr);
    ~BoardView() override;
    void setScrolling(bool on);
    bool isScrolling() const { return m_scrolling; }
    // Leaves the board: no event reaches it any more.
    void detach() { m_board = nullptr; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QPointer<WhiteboardManager> m_board;
    bool m_scrolling = false;
};

} // namespace meetingboard
