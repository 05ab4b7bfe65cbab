#pragma once
// The translucent backdrop under a modal popup: it dims its whole window and
// swallows input. It blends only what is to be painted, on the event thread,
// so a video playing under it costs one small blend per picture.
#include <QWidget>

namespace ui {

class PopupBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PopupBackdrop(QWidget *parent);

    static constexpr QColor kDim{0, 0, 0, 64};

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
