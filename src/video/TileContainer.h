#pragma once
// The widget that holds a webcam screen's tiles, as the layout engine sees
// it: its width and height, and a notification after every size change.
#include "LayoutContainer.h"

#include <QWidget>

class TileContainer : public QWidget, public LayoutContainer {
    Q_OBJECT
public:
    explicit TileContainer(QWidget *parent = nullptr);
    double containerWidth() const override { return width(); }
    double containerHeight() const override { return height(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
