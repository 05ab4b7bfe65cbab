/*
 * Keeps an opacity in percent and lets the user change it with a slider that a button opens. The
 * held number and the slider position are separate: sliding updates the number at once, while the
 * number reaches the slider only in showEvent.
 */
#include "HorizontalOpacitySetting.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace markup {

HorizontalOpacitySetting::HorizontalOpacitySetting(QWidget *parent)
    : QWidget(parent), m_toggle(new QToolButton(this)), m_slider(new QSlider(Qt::Horizontal, this))
{
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toggle->setObjectName(QStringLiteral("toggleOpacity_tb"));
    m_toggle->setText(QStringLiteral("%"));
    m_toggle->setFixedSize(56, 56);
    m_slider->setObjectName(QStringLiteral("opacity_hs"));
    m_slider->setRange(0, 100);
    m_slider->setMinimumWidth(160);
    layout->addWidget(m_toggle);
    layout->addWidget(m_slider);
    m_slider->hide();
    // isHidden reports the slider's own state, whether or not the picker itself is on screen.
    connect(m_toggle, &QToolButton::clicked, this, [this] { m_slider->setHidden(!m_slider->isHidden()); });
    // Only the user's changes come here: the held value is put in under a blocker.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        i_Opacity = v;
        emit opacityChanged(i_Opacity);
    });
    // Only releasing the thumb closes the slider; changes by key or wheel are announced but leave
    // it open.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_slider->hide(); });
}

void HorizontalOpacitySetting::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Unblocked, this would announce a change nobody made. It also protects a held value out of
    // range: with 150 the slider stops at 100, but 150 stays held.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(i_Opacity);
}

} // namespace markup
