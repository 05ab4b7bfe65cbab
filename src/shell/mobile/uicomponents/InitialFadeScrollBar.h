#pragma once
// A scroll bar that stays fully visible for a while after it is made, then
// fades out and hides itself; from then on it is an ordinary bar. While it is
// held (keepScrollBars), every assignment to its alpha, inclusion in layout
// and horizontal or vertical scale is ignored, whoever makes it, and so is
// hiding it (showing it is let through, so it appears with its parent).
// The hold starts at construction, not at the first display.
//
// The horizontal and vertical bars differ only in their FadeSpec.
#include "clock/Clock.h"

#include <QScrollBar>

class QGraphicsOpacityEffect;

namespace mobile::uicomponents {

class InitialFadeScrollBar : public QScrollBar {
    Q_OBJECT
public:
    struct FadeSpec {
        int holdMs;      // fully visible
        double toAlpha;  // where the fade ends
        int fadeMs;
    };
    static constexpr int kFadeStepMs = 16;

    bool keepScrollBars = true;
    bool fading() const { return m_fade.isActive(); }

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    void setVisible(bool visible) override;
    bool includeInLayout() const { return m_includeInLayout; }
    void setIncludeInLayout(bool include);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScaleX(double s);
    void setScaleY(double s);

protected:
    InitialFadeScrollBar(Qt::Orientation o, FadeSpec spec, QWidget *parent);

private:
    void startFade();
    void applyAlpha(double a);
    void applyScale();

    FadeSpec m_spec;
    clk::Timer initialFadeTimer;
    clk::Timer m_fade; // the fade animation's frames
    qint64 m_fadeStart = 0;
    double m_alpha = 1.0;
    double m_scaleX = 1.0, m_scaleY = 1.0;
    bool m_includeInLayout = true;
    QGraphicsOpacityEffect *m_effect;
};

// Fully visible for 1000 ms, then alpha 1 to 0 in 800 ms.
class InitialFadeHScrollBar : public InitialFadeScrollBar {
    Q_OBJECT
public:
    explicit InitialFadeHScrollBar(QWidget *parent = nullptr)
        : InitialFadeScrollBar(Qt::Horizontal, {1000, 0.0, 800}, parent)
    {
    }
};

// Fully visible for 1500 ms, then alpha 1 to 0.1 in 800 ms.
class InitialFadeVScrollBar : public InitialFadeScrollBar {
    Q_OBJECT
public:
    explicit InitialFadeVScrollBar(QWidget *parent = nullptr)
        : InitialFadeScrollBar(Qt::Vertical, {1500, 0.1, 800}, parent)
    {
    }
};

} // namespace mobile::uicomponents
