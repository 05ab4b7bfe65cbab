/*
 * Shows three radio buttons for the camera and turns a tap on one into calls on the endpoint. The
 * first time the view is shown, onAdd selects the button that matches the current state. From then
 * on a tap runs setCamera, which either refuses and puts the selection back, or stops or sends the
 * video stream and closes the pop-over. The code selects buttons with setChecked, which does not
 * emit clicked, so restoring a choice does not run setCamera again.
 */
#include "CamControls.h"

#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Popup.h"
#include "video/overlays/CameraChoice.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

CamControls::CamControls() : ui::View(CLASS_NAME)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(new QLabel(QStringLiteral("Camera"), this));
    auto *hint = new QLabel(QStringLiteral("Choose the camera to send"), this);
    column->addWidget(hint);
    m_group = new QButtonGroup(this);
    const int minBtn = logicalDpiY() / 2; // half an inch
    const std::pair<QRadioButton **, const char *> choices[] = {{&front_rb, "front"}, {&back_rb, "back"}, {&off_rb, "off"}};
    for (const auto &[rb, value] : choices) {
        const QString v = QString::fromLatin1(value);
        *rb = new QRadioButton(v == u"off" ? QStringLiteral("Off") : v == u"front" ? QStringLiteral("Front") : QStringLiteral("Back"), this);
        (*rb)->setObjectName(v + QStringLiteral("_rb"));
        (*rb)->setProperty("value", v);
        (*rb)->setMinimumHeight(minBtn);
        m_group->addButton(*rb);
        column->addWidget(*rb);
        // clicked: a tap, also on the choice already selected.
        connect(*rb, &QAbstractButton::clicked, this, [this, v] { setCamera(v); });
    }
    auto *app = meetingApp_Tellarion_Android::instance();
    m_endpoint = app ? app->o_MediaServer : nullptr;
}

void CamControls::showEvent(QShowEvent *e)
{
    ui::View::showEvent(e);
    // Qt sends a show event at each showing; the flag limits onAdd to the first one.
    if (!m_added) {
        m_added = true;
        onAdd();
    }
}

ui::Popup *CamControls::caller() const
{
    if (m_caller)
        return m_caller;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *popup = qobject_cast<ui::Popup *>(w))
            return popup;
    }
    return nullptr;
}

QString CamControls::selection() const
{
    QAbstractButton *b = m_group->checkedButton();
    return b ? b->property("value").toString() : QString();
}

void CamControls::select(const QString &choice)
{
    for (QRadioButton *rb : {front_rb, back_rb, off_rb}) {
        if (rb->property("value").toString() == choice)
            rb->setChecked(true);
    }
}

void CamControls::onAdd()
{
    select(video::CameraChoice::useFront() ? QStringLiteral("front") : QStringLiteral("back"));
    if (!m_endpoint)
        return;
    // Checked after the front or back selection, so that a muted camera overrides it.
    if (m_endpoint->camMuted)
        select(QStringLiteral("off"));
    if (!m_endpoint->canToggleCam) {
        front_rb->setEnabled(false);
        back_rb->setEnabled(false);
    }
}

void CamControls::refuse(const QString &restore, const QString &message)
{
    // The tapped button is already checked when clicked arrives, so a refusal has to select the
    // old one again.
    select(restore);
    if (auto *app = meetingApp_Tellarion_Android::instance())
        app->showError(message);
}

void CamControls::setCamera(const QString &choice)
{
    FMSEndpoint *ep = m_endpoint;
    if (!ep)
        return;
    const bool off = choice == u"off";
    // Only a change between on and off is refused while recording. With the camera on, a tap from
    // front to back passes both tests, and so does "off" when the camera is off already.
    if (ep->recording() || ep->recordingPaused()) {
        if (ep->camMuted && !off) {
            refuse(QStringLiteral("off"), TURN_ON_REFUSED);
            return;
        }
        if (!ep->camMuted && off) {
            refuse(video::CameraChoice::useFront() ? QStringLiteral("front") : QStringLiteral("back"), TURN_OFF_REFUSED);
            return;
        }
    }
    if (off) {
        auto *app = meetingApp_Tellarion_Android::instance();
        // Without an app object, or when it does not enable portrait, the landscape lock stays as
        // it is.
        if (app && app->b_EnablePortrait())
            video::CameraChoice::lockLandscape(false);
        ep->stopVideoStream();
    } else {
        // The camera is chosen before the stream is sent, so that sending starts with the new
        // choice in place.
        video::CameraChoice::choose(*ep, choice == u"front");
        video::CameraChoice::lockLandscape(true);
        ep->sendVideoStream();
    }
    if (ui::Popup *popup = caller())
        popup->close(false);
}

} // namespace brevaxis::overlays
