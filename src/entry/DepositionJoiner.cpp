/*
 * Carries one join through a chain of web-service answers. join() has the key checked and takes
 * the meeting, group and recording right from the answer, while rapidJoin() is given meeting and
 * group and starts at the second call. Both go on to fetchProperties(), whose answer either sets
 * up and connects an endpoint or refuses. m_awaitingProperties is true only while that second call
 * is open, so its answer and its fault cannot both take effect. Success and refusal alike end in
 * finish().
 */
#include "DepositionJoiner.h"

#include "EndpointSetup.h"
#include "MeetingProperties.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"

namespace entry {

namespace {
const QString kGuest = QStringLiteral("meeting.Guest");

} // namespace

DepositionJoiner::DepositionJoiner(meetingApp_Tellarion_Android &app, const QString &userName, const QString &depositionKey)
    : QObject(&app), m_app(app), m_userName(userName), m_key(depositionKey)
{
    // Three quarters of the account's client-to-server figure goes to the camera: 1000 gives 750.
    m_camBandwidth = 0.75 * app.o_accountSettings.get(u"Acc_MSClientToServer").toDouble();
}

DepositionJoiner::~DepositionJoiner()
{
    // The error listener captures this object, so it must not outlive it.
    AMFRemote::removeEventListeners(this);
}

void DepositionJoiner::join()
{
    AMFRemote::call(QString(), kGuest, QStringLiteral("validateDepoToken"),
                    [this](const AMFResultEvent &e) { keyAnswered(e.result); }, {m_key, 1});
}

void DepositionJoiner::keyAnswered(const amf::Value &answer)
{
    if (!answer.isRecord() || !answer.contains(u"Meet_ID")) {
        refuse(QString::fromLatin1(kKeyNotActive));
        return;
    }
    // Without a chat group the user joins with the properties' explicit
    // group rights only, not as the most privileged group 0.
    m_chatGroupId = answer.contains(u"chatID") ? int(answer.get(u"chatID").toInt()) : kNoChatGroup;
    // Recording needs both the text "1" and group 0. A key without a group has -1 here and so
    // never gets the right.
    m_canRecord = answer.get(u"canRecord").toString() == u"1" && m_chatGroupId == 0;
    m_meetingId = int(answer.get(u"Meet_ID").toInt());
    fetchProperties();
}

// Skips the key check, so there is no answer that could grant recording. With the constructor's
// default empty key, the properties request carries no "dskey".
void DepositionJoiner::rapidJoin(int meetingId, int chatGroupId)
{
    m_meetingId = meetingId;
    m_chatGroupId = chatGroupId;
    m_canRecord = false;
    fetchProperties();
}

amf::Value DepositionJoiner::propertiesRequest() const
{
    amf::Value request = amf::Value::record({{"meetID", m_meetingId}});
    // Only a real group is named in the request: 7 is sent as "chatGID" 7, while 0 and -1 leave
    // the field out.
    if (m_chatGroupId != 0 && m_chatGroupId != kNoChatGroup)
        request.set(QStringLiteral("chatGID"), m_chatGroupId);
    if (!m_key.isEmpty())
        request.set(QStringLiteral("dskey"), m_key);
    QList<amf::Value> names;
    for (const QString &name : MeetingProperties::propList())
        names.append(name);
    request.set(QStringLiteral("propList"), amf::Value::list(names));
    return request;
}

void DepositionJoiner::fetchProperties()
{
    m_app.announce(QString::fromLatin1(ApplicationEvent::AUTOJOIN_STARTED));
    // Set before the call goes out, because both callbacks do nothing while it is false.
    m_awaitingProperties = true;
    AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &e) {
        // Only the fault of this join's own call stops it.
        if (!m_awaitingProperties || !e.token || e.token != m_propertiesCall)
            return;
        m_awaitingProperties = false;
        refuse(e.alertMsg.isEmpty() ? QStringLiteral("The meeting could not be joined.") : e.alertMsg);
    });
    // The token is kept so that the error listener can tell this call's fault from those of other
    // calls.
    m_propertiesCall = AMFRemote::call(QString(), kGuest, QStringLiteral("getMeetingProperties"),
                    [this](const AMFResultEvent &e) {
                        if (m_awaitingProperties)
                            propertiesAnswered(e.result);
                    },
                    {propertiesRequest()});
}

void DepositionJoiner::propertiesAnswered(const amf::Value &properties)
{
    // The flag and the listener go first, so a later fault cannot refuse a join that has already
    // been decided.
    m_awaitingProperties = false;
    AMFRemote::removeEventListeners(this);
    if (!properties.isRecord() || MeetingProperties::readsAsZero(properties.get(u"Meet_EnableJoin"))) {
        refuse(QString::fromLatin1(kMeetingClosed));
        return;
    }
    // connectNew() runs the callback before it returns, which is why the properties may be
    // captured by reference. The callback runs once the new endpoint is in place and before it
    // connects.
    EndpointSetup::connectNew(m_app, properties, [this, &properties] { setUpEndpoint(properties); });
    finish();
}

// Needs m_app.o_MediaServer to point to the new endpoint already. The shared fields are set first,
// and the deposition branch then overrides some of them, such as the audio and video rights.
void DepositionJoiner::setUpEndpoint(const amf::Value &p)
{
    FMSEndpoint &ep = *m_app.o_MediaServer;
    EndpointSetup::sharedFields(m_app, ep, p, m_meetingId, m_userName);
    ep.userEmail = p.get(u"Guest_Email").toString();
    ep.userPassword = QString();
    // The account's domain, whose file storage the exhibit screens and the
    // live exhibit panel speak to.
    ep.domainName = m_app.o_userSettings.get(u"domain").toString();

    if (MeetingProperties::equalsOne(p.get(u"Meet_EnableDepo"))) {
        ep.meetingType = QStringLiteral("Deposition");
        // A join without a group also gets id 0, the same as the stream managers, so noChatGroup
        // is what keeps the two apart.
        ep.chatGroupID = m_chatGroupId == kNoChatGroup ? 0 : m_chatGroupId;
        ep.noChatGroup = m_chatGroupId == kNoChatGroup;
        ep.canRecord = m_canRecord;
        ep.dsKey = m_key;
        if (p.contains(u"Invite_DownloadType"))
            ep.s_DownloadRestrictType = p.get(u"Invite_DownloadType").toString();
        // Group 0 has a fixed set of rights, and the group fields of the properties are not read
        // for it.
        if (m_chatGroupId == 0) {
            ep.chatGroupName = QStringLiteral("Stream Managers");
            ep.canReceiveSteno = false;
            ep.canExportSteno = false;
            ep.canReceiveAudio = true;
            ep.canReceiveVideo = true;
            ep.canGroupChat = false;
            ep.canDownload = false;
            ep.canToggleMic = true;
            ep.canToggleCam = true;
            ep.canExhibit = true;
            ep.canDownloadSubmitted = true;
        } else {
            // For other joins a right is on only when its property equals one. Without a group,
            // group chat stays off whatever the property says.
            const auto one = [&p](const char *name) { return MeetingProperties::equalsOne(p.get(QString::fromLatin1(name))); };
            ep.chatGroupName = m_chatGroupId == kNoChatGroup ? QString() : p.get(u"DCG_Name").toString();
            ep.canReceiveSteno = one("DCG_ReceiveSteno");
            ep.canExportSteno = one("DCG_ExportSteno");
            ep.canReceiveAudio = one("DCG_ReceiveAudio");
            ep.canReceiveVideo = one("DCG_ReceiveVideo");
            ep.canGroupChat = m_chatGroupId != kNoChatGroup && one("DCG_HasGroupChat");
            ep.canDownload = one("DCG_CanDownload");
            ep.canToggleMic = one("DCG_HasVOIP");
            ep.canToggleCam = one("DCG_HasVideo");
            ep.canExhibit = one("DCG_CanExhibit");
            ep.canDownloadSubmitted = one("DCG_CanDownloadSubmitted");
        }
    }

    EndpointSetup::devices(m_app, ep, m_camBandwidth);
}

// Listeners are removed before anything is announced, so no fault can start a second refusal. The
// exit comes before the error, so that the text appears over the first screen.
void DepositionJoiner::refuse(const QString &text)
{
    AMFRemote::removeEventListeners(this);
    m_app.announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
    m_app.showError(text);
    finish();
}

void DepositionJoiner::finish()
{
    // This can run inside a callback that belongs to this object, so deletion waits for the event
    // loop.
    deleteLater();
}

} // namespace entry
