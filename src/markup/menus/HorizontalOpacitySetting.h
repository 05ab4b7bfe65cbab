#pragma once
// The opacity picker: a toggle button that shows or hides a slider of whole
// percentages (0 to 100). The user's slides set and announce the opacity;
// letting go of the thumb hides the slider; each time the picker is shown
// the slider takes the held value. Setting the opacity from code only stores it.
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace markup {

class HorizontalOpacitySetting : public QWidget {
    Q_OBJECT
public:
    static inline const QString OPACITY_CHANGED = QStringLiteral("opacityChanged");

    explicit HorizontalOpacitySetting(QWidget *parent = nullptr);
    int32_t selectedOpacity() const { return i_Opacity; }
    void setSelectedOpacity(int32_t percent) { i_Opacity = percent; }

    QToolButton *toggle() const { return m_toggle; }
    QSlider *slider() const { return m_slider; }

signals:
    void opacityChanged(int32_t percent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int32_t i_Opacity = 100;
    QToolButton *m_toggle;
    QSlider *m_slider;
};

} // namespace markup
