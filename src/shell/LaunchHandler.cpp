/*
 * Acts on launch links: onInvoke parses a link and starts a token login, a key join or a delayed
 * meeting search. A key join runs through callbacks, from gateway lookup to account lookup to key
 * validation, and ends by handing the meeting to the application. m_state names the awaited step
 * and m_attempt the current join, and the lookup and answer callbacks check both, so late answers
 * are dropped. A watchdog, restarted as the steps advance, ends a join that gets no usable answer.
 */
#include "LaunchHandler.h"

#include "session/FMSEndpoint.h"
#include "shell/ApplicationLink.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/EndpointFinder.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"

#include "keychain/Keychain.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {
const QString kLastInvokeArgs = QStringLiteral("lastInvokeArgs");
const QString kDigestKeyName = QStringLiteral("linkDigestKey");
constexpr int kDigestKeyBytes = 32;

QByteArray randomKey()
{
    QByteArray key(kDigestKeyBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, 32 / 4 = 8 here, so the key length must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), kDigestKeyBytes / 4);
    return key;
}
} // namespace

LaunchHandler::LaunchHandler(meetingApp_Tellarion_Android &app) : QObject(&app), m_app(app), m_digestKey(randomKey()) {}

LaunchHandler::~LaunchHandler()
{
    stopListening();
}

// A keyed hash lets a repeated link be recognised without keeping its text, which can carry keys
// and tokens, in the settings. Digests compare equal only under the same m_digestKey.
QString LaunchHandler::linkDigest(const QString &link) const
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(link.toUtf8(), m_digestKey, QCryptographicHash::Sha256).toHex());
}

// Makes digests comparable between runs. Until the stored key is read, the random key from the
// constructor is in use, so a digest saved by an earlier run does not match yet.
void LaunchHandler::loadDigestKey(keychain::Keychain *keys)
{
    if (!keys)
        return;
    QPointer<keychain::Keychain> store(keys);
    keys->read(kDigestKeyName, [this, store](base::Expected<std::optional<QString>> stored) {
        if (!stored)
            return; // no keychain: the key of this run stays in memory only
        if (stored->has_value()) {
            const QByteArray key = QByteArray::fromBase64((*stored)->toLatin1());
            // A stored key that is too short is treated like a missing one and overwritten with
            // this run's key.
            if (key.size() >= kDigestKeyBytes) {
                m_digestKey = key;
                return;
            }
        }
        // The keychain may be destroyed before its answer is handled, hence the guarded pointer.
        if (store)
            store->write(kDigestKeyName, QString::fromLatin1(m_digestKey.toBase64()), [](base::Status) {}, this);
    }, this);
}

// The raw link is recorded even when it is empty or invalid; o_AppLink changes only for a valid
// one.
void LaunchHandler::onInvoke(const QString &link)
{
    m_app.s_LaunchArguments = link;
    if (link.isEmpty())
        return;
    auto parsed = std::make_shared<ApplicationLink>(m_app.default_domain, link);
    if (!parsed->isValid())
        return; // broken percent-encoding: nothing of it takes effect, the link before stays
    m_app.o_AppLink = parsed;

    const QString digest = linkDigest(link);
    // A repeated link is ignored only while it still has an effect: its meeting is connected, a
    // join is under its watchdog, or a search is waiting. Otherwise it runs again, so opening the
    // same link retries a failed join.
    if (m_app.o_userSettings.get(kLastInvokeArgs).toString() == digest) {
        const bool sameSession = m_app.o_MediaServer && m_app.o_MediaServer->connected()
                                 && m_app.o_MediaServer->dsKey == parsed->dskey();
        if (sameSession || m_watchdog.isActive() || m_app.t_Auto.isActive())
            return;
    }
    // A new link replaces a meeting search still waiting.
    m_app.t_Auto.stop();

    m_app.setEndpoint();
    if (!parsed->domain().isEmpty()) {
        m_app.o_userSettings.set(QStringLiteral("domain"), parsed->domain());
        // A token login takes precedence over a key or an id in the same link. It returns before
        // the digest is stored, so this link is not remembered as the last one.
        if (!parsed->u().isEmpty() && !parsed->token().isEmpty()) {
            tokenLogin();
            m_app.settingsChanged();
            return;
        }
        if (!parsed->dskey().isEmpty()) {
            afterLeaving(parsed, [this] { startLinkJoin(); });
        } else if (parsed->id() != 0) {
            afterLeaving(parsed, [this] {
                m_app.leaveRunningMeeting();
                m_app.t_Auto = clk::Clock::instance().singleShot(kSearchWaitMs, [this] { m_app.openMeetingSearch(); }, this);
                // The first screen, shown already, says what the wait is for.
                ui::View *active = m_app.navigator()->activeView();
                if (active && m_app.navigator()->activeViewIs(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView)))
                    QMetaObject::invokeMethod(active, "waitMode");
            });
        }
    }
    m_app.setUserSetting(kLastInvokeArgs, digest);
}

// Runs start once askToLeaveMeeting calls back, unless a newer invitation has come in. If links 1
// and 2 both wait, the callback of link 1 finds m_invitation at 2 and does nothing.
void LaunchHandler::afterLeaving(const std::shared_ptr<ApplicationLink> &link, std::function<void()> start)
{
    const quint64 invitation = ++m_invitation;
    m_app.askToLeaveMeeting([this, link, invitation, start = std::move(start)] {
        if (invitation != m_invitation)
            return; // a later invitation took its place
        // Another link may have replaced o_AppLink during the wait, and startLinkJoin takes its
        // domain and key from there.
        m_app.o_AppLink = link;
        start();
    });
}

void LaunchHandler::tokenLogin()
{
    const std::shared_ptr<ApplicationLink> link = m_app.o_AppLink;
    AMFRemote::call(m_app.s_DashboardDomain() + QStringLiteral("/amfphp/gateway.php"), QStringLiteral("meeting.Main"),
                    QStringLiteral("tokenLogin"),
                    [this](const AMFResultEvent &e) {
                        if (!e.result.toBool())
                            return;
                        // The flag is set whichever view is showing; the view is called directly
                        // only if it is the welcome view.
                        m_app.b_PasswordReset = true;
                        ui::View *active = m_app.navigator()->activeView();
                        if (active && m_app.navigator()->activeViewIs(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView)))
                            QMetaObject::invokeMethod(active, "resetDashboardPassword");
                    },
                    {QStringLiteral("vorna"), link->u(), link->token()});
}

void LaunchHandler::startLinkJoin()
{
    if (m_state != JoinState::Idle && m_state != JoinState::HandedOver)
        endLinkJoin(); // an earlier link join ends without a message
    m_app.leaveRunningMeeting();
    // The new number makes callbacks of earlier joins stale, even where the state would match
    // again.
    ++m_attempt;
    // Copied because a later onInvoke can replace o_AppLink while this join is still waiting for
    // answers.
    m_domain = m_app.o_AppLink->domain();
    m_key = m_app.o_AppLink->dskey();
    m_app.navigator()->setFirstView(QString::fromLatin1(meetingApp_Tellarion_Android::kAutoJoinView));
    restartWatchdog();
    m_state = JoinState::LookingUpGateway;
    m_finder = std::make_unique<EndpointFinder>(m_domain);
    const quint64 attempt = m_attempt;
    m_finder->addEventListener(QString::fromLatin1(EndpointFinderEvent::RESULT), this, [this, attempt](const EndpointFinderEvent &e) {
        if (attempt == m_attempt && m_state == JoinState::LookingUpGateway)
            gatewayFound(e.data);
    });
    // A failed lookup will not be answered later: the join ends at once, with its reason.
    m_finder->addEventListener(QString::fromLatin1(EndpointFinderEvent::ERROR), this, [this, attempt](const EndpointFinderEvent &e) {
        if (attempt == m_attempt && m_state == JoinState::LookingUpGateway)
            giveUp(e.data);
    });
}

// The time limit applies to a step, not to the whole join: the gateway and account answers each
// start it afresh.
void LaunchHandler::restartWatchdog()
{
    m_watchdog = clk::Clock::instance().singleShot(kWatchdogMs, [this] { watchdogExpired(); }, this);
}

// Can be called repeatedly, since the finder pointer and m_listening record what is left to undo.
void LaunchHandler::stopListening()
{
    if (m_finder) {
        m_finder->removeEventListeners(this);
        m_finder.release()->deleteLater(); // it may be the one calling us
    }
    if (m_listening) {
        AMFRemote::removeEventListeners(this, QString::fromLatin1(AMFErrorEvent::AMF_ERROR));
        m_listening = false;
    }
}

void LaunchHandler::endLinkJoin()
{
    stopListening();
    m_watchdog.stop();
    // Answers still under way carry the old number and are ignored when they arrive.
    ++m_attempt;
    m_state = JoinState::Idle;
}

void LaunchHandler::watchdogExpired()
{
    giveUp(QString::fromLatin1(kAutojoinFailed));
}

// The join is ended first because EXIT_APP is delivered synchronously: its listeners then run with
// the state Idle and the watchdog stopped.
void LaunchHandler::giveUp(const QString &why)
{
    endLinkJoin();
    m_app.navigator()->setFirstView(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView));
    m_app.announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
    m_app.showError(why);
}

void LaunchHandler::gatewayFound(const QString &address)
{
    if (m_finder) {
        m_finder->removeEventListeners(this);
        m_finder.release()->deleteLater();
    }
    restartWatchdog();
    m_app.setEndpoint(address);
    m_app.o_userSettings.set(QStringLiteral("domain"), m_domain);
    m_app.settingsChanged();
    // The state is set before the call because the answer is accepted only in this state. The same
    // order holds for the key check.
    m_state = JoinState::LookingUpAccount;
    m_listening = true;
    const quint64 attempt = m_attempt;
    // An error by itself does not end the join. If no answer follows, the watchdog does.
    AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this, attempt](const AMFErrorEvent &) {
        // The join stops listening; the awaited answer, should it still come, goes on.
        if (attempt == m_attempt && m_listening) {
            AMFRemote::removeEventListeners(this, QString::fromLatin1(AMFErrorEvent::AMF_ERROR));
            m_listening = false;
        }
    });
    AMFRemote::call(QString(), QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"),
                    [this, attempt](const AMFResultEvent &e) {
                        if (attempt == m_attempt && m_state == JoinState::LookingUpAccount)
                            accountFound(e.result);
                    },
                    {m_domain});
}

void LaunchHandler::accountFound(const amf::Value &account)
{
    restartWatchdog();
    const QString skin = account.get(u"Acc_SkinRelativeURL").toString();
    // The path uses the domain that gatewayFound has just written to the user settings.
    if (!skin.isEmpty())
        m_app.s_skinPath = m_app.s_DataServer_Prefix() + m_app.o_userSettings.get(u"domain").toString() + u'/' + skin;
    // Anything but a record is replaced by an empty record, so the join goes on without account
    // settings.
    m_app.o_accountSettings = account.isRecord() ? account : amf::Value::record();
    m_app.settingsChanged();
    m_state = JoinState::ValidatingKey;
    const quint64 attempt = m_attempt;
    AMFRemote::call(QString(), QStringLiteral("meeting.Guest"), QStringLiteral("validateDepoToken"),
                    [this, attempt](const AMFResultEvent &e) {
                        if (attempt == m_attempt && m_state == JoinState::ValidatingKey)
                            keyAnswered(e.result);
                    },
                    {m_key, 1});
}

void LaunchHandler::keyAnswered(const amf::Value &answer)
{
    // The watchdog started in accountFound keeps running, so a refused key is reported when it
    // expires, with the general failure text. Waiting matches no callback's state, so no further
    // answer is taken.
    if (!answer.isRecord() || !answer.contains(u"Meet_ID")) {
        stopListening(); // the watchdog reports
        m_state = JoinState::Waiting;
        return;
    }
    // Stopped before the handover, as an expiry later on would call giveUp and leave the meeting
    // just joined.
    m_watchdog.stop();
    stopListening();
    // startLinkJoin treats this state like Idle: a later link has no unfinished join to end.
    m_state = JoinState::HandedOver;
    // Without a chat group the user joins with the answer's explicit rights only.
    const int chatGroup = answer.contains(u"chatID") ? int(answer.get(u"chatID").toInt()) : -1;
    m_app.setUserSetting(QStringLiteral("lastDepoKey"), m_key);
    m_app.rapidJoin(answer.get(u"name").toString(), m_key, int(answer.get(u"Meet_ID").toInt()), chatGroup);
}
