#pragma once
// The live exhibit panel's view of its markup stage: the markup layer's
// StageWidget (painting, pointer and keys) over the panel's stage, which
// follows the widget's size and steps its frames on the app's clock, with
// the panel told of presses, releases, pinches and size changes.
#include "display/StageWidget.h"

#include <functional>
#include <memory>

namespace markup {
class Stage;
}

class StageView : public markup::StageWidget {
    Q_OBJECT
public:
    // The stage must outlive the view.
    explicit StageView(markup::Stage &stage, QWidget *parent = nullptr);
    ~StageView() override;

    std::function<void()> pressed, released, resized;
    std::function<void(double sx, double sy)> pinched;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;
};
