/*
 * Keeps a zoom percentage and shows it on the toggle button, while the slider and the fit box stay
 * hidden until toggle() opens them. Slider moves pass through sliderMoved(), which stores the
 * value and announces it; releasing the slider closes it again. Values written by
 * setSelectedZoom() reach the slider only when it is next opened or the widget is shown.
 */
#include "HorizontalZoomSetting.h"

#include "ui/Slider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

HorizontalZoomSetting::HorizontalZoomSetting(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zoomSlider"));
    setFixedHeight(80);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    toggleZoom_tb = new QPushButton(zoomText(i_Zoom), this);
    toggleZoom_tb->setObjectName(QStringLiteral("toggleZoom_tb"));
    toggleZoom_tb->setCheckable(true);
    zoom_hs = new ui::Slider(Qt::Horizontal, this);
    zoom_hs->setObjectName(QStringLiteral("zoom_hs"));
    zoom_hs->setRange(kMinZoom, kMaxZoom, 1);
    zoom_hs->setMinimumWidth(160);
    fit_chk = new QCheckBox(QStringLiteral("Fit"), this);
    fit_chk->setObjectName(QStringLiteral("fit_chk"));
    row->addWidget(toggleZoom_tb);
    row->addWidget(zoom_hs);
    row->addWidget(fit_chk);
    // Hidden explicitly, because sliderShown() reads this flag.
    zoom_hs->hide();
    fit_chk->hide();

    connect(toggleZoom_tb, &QPushButton::clicked, this, [this] { toggle(); });
    connect(zoom_hs, &ui::Slider::changed, this, &HorizontalZoomSetting::sliderMoved);
    connect(zoom_hs, &ui::Slider::changeEnd, this, [this] { toggle(); });
    connect(fit_chk, &QCheckBox::clicked, this, &HorizontalZoomSetting::fitClicked);
}

QString HorizontalZoomSetting::zoomText(int percent)
{
    return percent >= 100 ? QStringLiteral("%1%").arg(percent) : QStringLiteral(" %1%").arg(percent);
}

void HorizontalZoomSetting::setSelectedZoom(int percent)
{
    i_Zoom = percent;
    toggleZoom_tb->setText(zoomText(percent));
}

bool HorizontalZoomSetting::sliderShown() const
{
    // Asks isHidden() rather than isVisible(), so the answer holds even while the window itself is
    // not on screen.
    return !zoom_hs->isHidden();
}

void HorizontalZoomSetting::toggle()
{
    const bool open = !sliderShown();
    if (open) {
        // Without the blocker, bringing the slider up to date could run sliderMoved(), which
        // clears the fit box and announces a zoom nobody chose.
        const QSignalBlocker quiet(zoom_hs);
        zoom_hs->setRealValue(i_Zoom);
    }
    zoom_hs->setVisible(open);
    fit_chk->setVisible(open);
    // The slider's release also closes the row, and then the button has not been clicked and must
    // be brought in step.
    toggleZoom_tb->setChecked(open);
}

void HorizontalZoomSetting::sliderMoved(double value)
{
    fit_chk->setChecked(false);
    const int percent = int(value);
    // Stored before the signal, so that a zoom the receiver writes back is the one that stays;
    // 149.9 arrives as 149.
    setSelectedZoom(percent);
    emit zoomChanged(percent);
}

void HorizontalZoomSetting::fitClicked(bool selected)
{
    fit_chk->setChecked(selected);
    if (selected)
        emit fitToArea();
}

void HorizontalZoomSetting::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    const QSignalBlocker quiet(zoom_hs);
    zoom_hs->setRealValue(i_Zoom);
}
