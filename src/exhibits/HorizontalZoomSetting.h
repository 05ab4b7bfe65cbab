#pragma once
// The zoom control of the exhibit preview and the saved-exhibit viewer: the
// zoom text on a toggle button, a slider that opens under the toggle, and a
// fit-to-area box. It scales nothing itself: the user's choices go out as
// zoomChanged(percent) and fitToArea(), and the screen writes back the zoom
// it ends up with through setSelectedZoom().
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace ui {
class Slider;
}

class HorizontalZoomSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 500;

    explicit HorizontalZoomSetting(QWidget *parent = nullptr);

    int selectedZoom() const { return i_Zoom; }
    void setSelectedZoom(int percent);
    // "100%" at 100 or more, " 75%" (one blank first) below.
    static QString zoomText(int percent);
    QString s_Zoom() const { return zoomText(i_Zoom); }

    // Opens or closes the slider and the fit box.
    void toggle();
    bool sliderShown() const;
    // What moving the slider to `value` does (cut to a whole number).
    void sliderMoved(double value);
    // What clicking the fit box does, `selected` being its new state.
    void fitClicked(bool selected);

    QPushButton *toggleZoom_tb;
    ui::Slider *zoom_hs;
    QCheckBox *fit_chk;

signals:
    void zoomChanged(int percent);
    void fitToArea();

protected:
    void showEvent(QShowEvent *e) override;

private:
    int i_Zoom = 100;
};
