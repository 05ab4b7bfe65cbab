#pragma once
// An on/off switch: a rounded track with a thumb that sits right when on.
// A click or Space toggles it (checkable button semantics: toggled(bool)).
#include <QAbstractButton>

namespace ui {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {64, 32}; }

protected:
    void paintEvent(QPaintEvent *e) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace ui
