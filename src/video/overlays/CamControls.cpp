/*
 * Builds the camera panel and turns its clicks into calls on the meeting endpoint. The constructor
 * makes the widgets and takes the endpoint from the app; the first show then copies the stored
 * camera choice and the endpoint's state into them. After that the handlers carry changes the
 * other way, to the endpoint and to CameraChoice. The layout picker changes the endpoint by
 * itself, so the button's text is read again when the pop-over closes.
 */
#include "CamControls.h"

#include "CameraChoice.h"
#include "VideoLayoutSelection.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ToggleSwitch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv3::overlays {

CamControls::CamControls() : ui::View(CLASS_NAME)
{
    setFixedSize(370, 250);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(pal);
    // At 96 dots per inch this gives 48 pixels.
    const int minBtn = logicalDpiY() / 2; // half an inch
    auto *Main_vg = new QVBoxLayout(this);
    Main_vg->setContentsMargins(20, 20, 20, 20);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Camera"), this));
    ts_Cam = new ui::ToggleSwitch(this);
    ts_Cam->setObjectName(QStringLiteral("ts_Cam"));
    row->addStretch(1);
    row->addWidget(ts_Cam);
    Main_vg->addLayout(row);
    chk_useFront = new QCheckBox(QStringLiteral("Use front camera"), this);
    chk_useFront->setObjectName(QStringLiteral("chk_useFront"));
    chk_useFront->setMinimumHeight(minBtn);
    Main_vg->addWidget(chk_useFront);
    btn_Layout = new QPushButton(this);
    btn_Layout->setObjectName(QStringLiteral("btn_Layout"));
    btn_Layout->setMinimumHeight(minBtn);
    Main_vg->addWidget(btn_Layout);
    Main_vg->addStretch(1);
    // The clicked signal comes from the user's press and not from setChecked, so filling in the
    // state on the first show sends no video.
    connect(ts_Cam, &QAbstractButton::clicked, this, &CamControls::handleCamToggle);
    connect(chk_useFront, &QAbstractButton::clicked, this, &CamControls::changeCameraLocation);
    connect(btn_Layout, &QPushButton::clicked, this, &CamControls::click_Layout);
    auto *app = meetingApp_Tellarion_Android::instance();
    m_endpoint = app ? app->o_MediaServer : nullptr;
    updateCurrentLayout();
}

void CamControls::showEvent(QShowEvent *e)
{
    ui::View::showEvent(e);
    // A show event comes each time the panel appears; the flag keeps the set-up to the first.
    if (!m_added) {
        m_added = true;
        onAdd();
    }
}

void CamControls::onAdd()
{
    chk_useFront->setChecked(video::CameraChoice::useFront());
    if (!m_endpoint)
        return;
    // The endpoint holds the muted state, the switch the opposite: camMuted false shows as on.
    ts_Cam->setChecked(!m_endpoint->camMuted);
    updateCurrentLayout();
    if (!m_endpoint->canToggleCam)
        ts_Cam->setEnabled(false);
}

void CamControls::updateCurrentLayout()
{
    btn_Layout->setText(QStringLiteral("Layout: ") + (m_endpoint ? m_endpoint->videoLayout() : QString()));
}

void CamControls::handleCamToggle(bool on)
{
    ts_Cam->setChecked(on);
    if (!m_endpoint)
        return;
    if (on)
        m_endpoint->sendVideoStream();
    else
        m_endpoint->stopVideoStream();
}

void CamControls::changeCameraLocation(bool front)
{
    // A direct call moves the check box too; after a click it already stands there.
    chk_useFront->setChecked(front);
    if (!m_endpoint)
        return;
    video::CameraChoice::choose(*m_endpoint, front);
    if (ts_Cam->isChecked())
        m_endpoint->sendVideoStream();
}

// A press while a picker is held closes it if still open and forgets it.
void CamControls::click_Layout()
{
    if (m_layoutCallout) {
        if (m_layoutCallout->isOpen())
            m_layoutCallout->close(false);
        m_layoutCallout = nullptr;
        return;
    }
    auto *callout = new ui::Callout;
    callout->setObjectName(QStringLiteral("layoutCallout"));
    auto *picker = new VideoLayoutSelection(m_endpoint);
    picker->setCaller(callout);
    callout->setContent(picker);
    // Runs after a choice and after a plain dismissal alike. With the panel as context, the
    // connection ends when the panel is destroyed.
    connect(callout, &ui::Popup::closed, this, [this] { updateCurrentLayout(); });
    m_layoutCallout = callout;
    callout->open(btn_Layout, true);
}

} // namespace kv3::overlays
