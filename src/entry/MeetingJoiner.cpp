/*
 * Carries one join from the user's entries to the set-up of the media endpoint through a chain of
 * web-service calls. join() first confirms the registration when an e-mail is given,
 * fetchProperties() then gets a session id where one is needed, and propertiesAnswered() judges
 * the meeting and passes setUpEndpoint() on to the connection step. m_working is true while the
 * chain runs; each ending clears it, removes the listeners and schedules this object's deletion.
 * Known refusals lead back to the first view with a popup, while other failures are reported
 * through stopped().
 */
#include "MeetingJoiner.h"

#include "EndpointSetup.h"
#include "MeetingProperties.h"
#include "session/FMSEndpoint.h"
#include "shell/kv3/overlays/ErrorPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ResultGuard.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"

#include <QLabel>

namespace entry {

namespace {
const QString kMain = QStringLiteral("meeting.Main");
} // namespace

MeetingJoiner::MeetingJoiner(meetingApp_Tellarion_Android &app, const QString &domain, const QString &userName,
                             int meetingId, const QString &password, const QString &email)
    : QObject(&app), m_app(app), m_domain(domain), m_userName(userName), m_meetingId(meetingId), m_password(password),
      m_email(email)
{
    // Three quarters of the account's client-to-server figure, so 400 gives 300; setUpEndpoint()
    // passes it to the device set-up.
    m_camBandwidth = 0.75 * app.o_accountSettings.get(u"Acc_MSClientToServer").toDouble();
}

MeetingJoiner::~MeetingJoiner()
{
    AMFRemote::removeEventListeners(this);
}

const QStringList &MeetingJoiner::propList()
{
    // A property read from the answer in this class must be named here, since this list is what
    // the request asks for.
    static const QStringList names{
        QStringLiteral("Meet_Name"),           QStringLiteral("Meet_ExitURL"),           QStringLiteral("Meet_EnableJoin"),
        QStringLiteral("Meet_MSDomain"),       QStringLiteral("Meet_MSApplication"),     QStringLiteral("EdgeMSDomain"),
        QStringLiteral("Meet_MSDefaultProtocol"), QStringLiteral("Meet_MSDefaultPort"),  QStringLiteral("Meet_Password"),
        QStringLiteral("Meet_DefaultUserPerms"), QStringLiteral("Meet_NoiseCancelCtrl"), QStringLiteral("Meet_DefaultVidLayout"),
        QStringLiteral("Meet_EnableChat"),     QStringLiteral("Meet_EnableUserList"),    QStringLiteral("Meet_RequireRegistration"),
        QStringLiteral("Meet_EnableMicToggleApp"), QStringLiteral("Meet_DefaultMicStatusApp"),
        QStringLiteral("Meet_FilterGuestList"), QStringLiteral("Meet_AutoHideUserName"),
        QStringLiteral("Meet_RestrictVideoToHost"), QStringLiteral("Meet_RestrictAudioToHost")};
    return names;
}

amf::Value MeetingJoiner::propertiesRequest() const
{
    QList<amf::Value> names;
    for (const QString &name : propList())
        names.append(name);
    return amf::Value::record({{"meetID", m_meetingId}, {"propList", amf::Value::list(names)}});
}

void MeetingJoiner::join()
{
    // A repeated call while the chain runs would add a second listener and send the requests
    // twice.
    if (m_working)
        return;
    m_working = true;
    AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &e) {
        // Only the faults of the join's own calls stop it.
        if (m_working && e.token && m_calls.contains(e.token))
            stop(e.alertMsg.isEmpty() ? QStringLiteral("The meeting could not be joined.") : e.alertMsg);
    });
    // Without an e-mail there is no registration to confirm. Whether the meeting demands one is
    // known only from its properties, so propertiesAnswered() tests that later.
    if (m_email.isEmpty()) {
        fetchProperties();
        return;
    }
    m_calls << AMFRemote::call(QString(), QStringLiteral("meeting.Registration"), QStringLiteral("registrantAttend"),
                    guarded(this, [this](const AMFResultEvent &e) { registrationAnswered(e.result); }),
                    {m_meetingId, m_email, m_password});
}

void MeetingJoiner::registrationAnswered(const amf::Value &answer)
{
    if (!m_working)
        return;
    const QString text = answer.toString();
    // These answers are final for the user and end at the first view. Any other text but the
    // success one goes to stop(), which leaves the views alone.
    if (text == u"Password is incorrect." || text == u"User has not paid." || text == u"User unconfirmed or has not paid."
        || text == u"No registration record found.") {
        refuse(text);
        return;
    }
    if (text != u"Success. Record updated.") {
        stop(text.isEmpty() ? QStringLiteral("The registration could not be confirmed.") : text);
        return;
    }
    fetchProperties();
}

void MeetingJoiner::fetchProperties()
{
    // A session id is fetched only for a host or a user with an e-mail, and only if none is held
    // yet. A plain guest goes straight to the properties.
    if ((m_email.isEmpty() && !m_host) || !m_sessionId.isEmpty()) {
        sendPropertiesRequest();
        return;
    }
    m_calls << AMFRemote::call(QString(), kMain, QStringLiteral("getSessionID"), guarded(this, [this](const AMFResultEvent &e) {
        // Deletion is deferred, so an answer can still arrive after the join has ended; the flag
        // keeps it from sending another request.
        if (!m_working)
            return;
        m_sessionId = e.result.toString();
        sendPropertiesRequest();
    }));
}

void MeetingJoiner::sendPropertiesRequest()
{
    m_calls << AMFRemote::call(QString(), QStringLiteral("meeting.Guest"), QStringLiteral("getMeetingProperties"),
                    guarded(this, [this](const AMFResultEvent &e) {
                        if (m_working)
                            propertiesAnswered(e.result);
                    }),
                    {propertiesRequest()});
}

void MeetingJoiner::propertiesAnswered(const amf::Value &p)
{
    // An answer that is not a record is treated like a closed meeting.
    if (!p.isRecord() || MeetingProperties::readsAsZero(p.get(u"Meet_EnableJoin"))) {
        refuse(QString::fromLatin1(kMeetingClosed));
        return;
    }
    if (MeetingProperties::equalsOne(p.get(u"Meet_RequireRegistration")) && m_email.isEmpty()) {
        refuse(QString::fromLatin1(kMissingEmail));
        return;
    }
    // The chain is over before the connection begins, so later web-service faults no longer reach
    // stop().
    m_working = false;
    AMFRemote::removeEventListeners(this);
    m_app.announce(QString::fromLatin1(ApplicationEvent::AUTOJOIN_STARTED));
    const QString exit = p.get(u"Meet_ExitURL").toString();
    // An empty exit address keeps the one the app already has.
    if (!exit.isEmpty())
        m_app.s_ExitURL = exit;
    EndpointSetup::connectNew(m_app, p, [this, &p] { setUpEndpoint(p); });
    deleteLater();
}

void MeetingJoiner::setUpEndpoint(const amf::Value &p)
{
    FMSEndpoint &ep = *m_app.o_MediaServer;
    // The shared fields come first, and the lines below add or override what is particular to this
    // join.
    EndpointSetup::sharedFields(m_app, ep, p, m_meetingId, m_userName);
    const auto one = [&p](const char *name) { return MeetingProperties::equalsOne(p.get(QString::fromLatin1(name))); };
    ep.canHost = m_host;
    ep.domainName = m_domain;
    ep.userPassword = m_password;
    // The property asks for filtering, so its sense is turned round here: a value of 1 hides the
    // guests.
    ep.canShowGuests = !one("Meet_FilterGuestList");
    ep.autoHideUserNames = one("Meet_AutoHideUserName");
    ep.initMicOn = one("Meet_DefaultMicStatusApp");
    ep.canToggleMic = one("Meet_EnableMicToggleApp");
    ep.restrictVideoToHost = one("Meet_RestrictVideoToHost");
    ep.restrictAudioToHost = one("Meet_RestrictAudioToHost");
    // The restriction can only switch the camera's starting state off; otherwise that state stays
    // as set earlier. It is settled before the device set-up runs.
    if (ep.restrictVideoToHost)
        ep.initCamOn = false;
    EndpointSetup::devices(m_app, ep, m_camBandwidth);
    // Stays empty for a guest without an e-mail, unless an id was already held.
    ep.userPHPSessionID = m_sessionId;
}

void MeetingJoiner::refuse(const QString &text)
{
    m_working = false;
    AMFRemote::removeEventListeners(this);
    // The views are reset before the popup opens, because showError() attaches it to the active
    // view, which must be the one that remains.
    if (ui::ViewNavigator *nav = m_app.navigator()) {
        nav->popAll();
        nav->pushFirstView();
    }
    showError(m_app, text);
    deleteLater();
}

void MeetingJoiner::showError(meetingApp_Tellarion_Android &app, const QString &text)
{
    ui::ViewNavigator *nav = app.navigator();
    ui::View *screen = nav ? nav->activeView() : nullptr;
    // With no navigator or active view there is nothing to open the popup on, and the text is
    // dropped silently.
    if (!screen)
        return;
    auto *popup = new kv3::overlays::ErrorPopup;
    popup->open(screen);
    popup->lbl_Message->setText(text);
}

void MeetingJoiner::stop(const QString &text)
{
    m_working = false;
    AMFRemote::removeEventListeners(this);
    // Sent while the object is still whole; deleteLater() leaves the deletion to the event loop,
    // so receivers called directly can still use the sender.
    emit stopped(text);
    deleteLater();
}

} // namespace entry
