#pragma once
// The widget that shows a stage on screen: it paints the stage's picture at
// one device-independent pixel per stage unit and hands the user's pointer
// and keys to the stage. Presses, moves and releases of the left button go
// in as they come; the canvas samples them on its own frames. Typed keys go
// to the stage, which edits the text field that has the keyboard. The stage
// must outlive the widget.
#include <QWidget>

namespace markup {

class Stage;

class StageWidget : public QWidget {
    Q_OBJECT
public:
    explicit StageWidget(Stage &stage, QWidget *parent = nullptr);
    ~StageWidget() override;

    Stage &stage() const { return m_stage; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Stage &m_stage;
    bool m_pressed = false;
};

} // namespace markup
