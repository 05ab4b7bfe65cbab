// The camera and microphone panels at the screen's right edge, and the host
// login in front of them while the meeting reserves the device for hosts and
// the participant is none.
#include "HostLogin.h"
#include "MeetingView.h"

#include "session/FMSEndpoint.h"
#include "shell/StandInScreen.h"
#include "ui/ViewRegistry.h"

namespace kv3::views {

void MeetingView::openMicControl()
{
    if (m_endpoint && !m_endpoint->canHost && m_endpoint->restrictAudioToHost) {
        requireHost(&MeetingView::openMicControl);
        return;
    }
    cancelHost();
    if (m_micControls)
        closePanel(m_micControls);
    else
        m_micControls = openPanel(MIC_CONTROLS);
}

void MeetingView::openCamControl()
{
    if (m_endpoint && !m_endpoint->canHost && m_endpoint->restrictVideoToHost) {
        requireHost(&MeetingView::openCamControl);
        return;
    }
    cancelHost();
    if (m_camControls)
        closePanel(m_camControls);
    else
        m_camControls = openPanel(CAM_CONTROLS);
}

void MeetingView::cancelHost()
{
    if (!m_hostLogin)
        return;
    // The overlay may be the one calling (its cancel button): it goes once
    // its handler has returned.
    overlays::HostLogin *login = m_hostLogin;
    m_hostLogin = nullptr;
    login->hide();
    login->detach();
    login->deleteLater();
}

void MeetingView::requireHost(void (MeetingView::*success)())
{
    if (m_hostLogin) {
        cancelHost();
        return;
    }
    m_hostLogin = new overlays::HostLogin(m_endpoint, this);
    m_hostLogin->setCancelFunction([this] { cancelHost(); });
    m_hostLogin->setSuccessFunction([this, success] { (this->*success)(); });
    placeAtRightEdge(m_hostLogin);
    m_hostLogin->show();
    m_hostLogin->raise();
}

QWidget *MeetingView::openPanel(const char *className)
{
    ui::View *panel = StandInScreen::createWithData(QString::fromLatin1(className), amf::Value());
    if (!panel)
        return nullptr;
    panel->setParent(this);
    placeAtRightEdge(panel);
    panel->show();
    panel->raise();
    return panel;
}

void MeetingView::placeAtRightEdge(QWidget *panel)
{
    panel->resize(panel->sizeHint().expandedTo(panel->minimumSize()).boundedTo(panel->maximumSize()));
    if (panel->minimumSize() == panel->maximumSize())
        panel->resize(panel->minimumSize());
    panel->move(qMax(0, width() - panel->width()), content->y());
}

void MeetingView::closePanel(QPointer<QWidget> &panel)
{
    delete panel.data();
    panel = nullptr;
}

} // namespace kv3::views
