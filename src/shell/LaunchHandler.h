#pragma once
// What the application does with a launch link (onInvoke): parse it into
// o_AppLink, skip a repeat of the link that is already being acted on, reset
// the global web-service address, then, by what the link carries:
// - "u" and "token": the dashboard token login ("meeting.Main" "tokenLogin");
//   on true the first screen opens its password-reset form;
// - a deposition key: the link join (below);
// - a meeting id: the 3000 ms wait t_Auto, then the meeting search screen.
// The link's text is remembered only as an HMAC-SHA-256 digest
// ("lastInvokeArgs") under a random key kept in the keychain (in memory only
// for a run without one), enough for the repeat test. A link that does not
// parse changes nothing; a new link ends a meeting search still waiting.
//
// The link join: gateway lookup of the link's domain, "getAccount",
// "validateDepoToken", then the deposition joiner's rapidJoin. A 7000 ms
// watchdog restarts at each step; a failed step only stops listening, and
// the watchdog's expiry leaves to the first screen with "Unable to autojoin.".
// A failed gateway lookup, which no later answer can mend, leaves at once
// with its reason ("The server nowhere.example was not found.").
// A meeting that is running when a new join or search starts is left first,
// after the meeting's own exit question; on No the link is dropped.
#include "amf/AmfValue.h"
#include "clock/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class meetingApp_Tellarion_Android;
class EndpointFinder;
class AMFCallToken;
class ApplicationLink;
namespace keychain {
class Keychain;
}

class LaunchHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int kWatchdogMs = 7000;
    static constexpr int kSearchWaitMs = 3000;
    static constexpr const char *kAutojoinFailed = "Unable to autojoin.";

    explicit LaunchHandler(meetingApp_Tellarion_Android &app);
    ~LaunchHandler() override;

    void onInvoke(const QString &link);

    // The keyed digest (hex) under which a link text is remembered.
    QString linkDigest(const QString &link) const;
    // Takes the digest key from the keychain, storing this run's key there
    // when none is kept yet; without a keychain the run's key stays.
    void loadDigestKey(keychain::Keychain *keys);

    enum class JoinState { Idle, LookingUpGateway, LookingUpAccount, ValidatingKey, Waiting, HandedOver };
    JoinState joinState() const { return m_state; }
    bool watchdogRunning() const { return m_watchdog.isActive(); }

private:
    void tokenLogin();
    void startLinkJoin();
    // Runs `start` with `link` as the application's link once a running
    // meeting was left after its exit question (at once without one).
    void afterLeaving(const std::shared_ptr<ApplicationLink> &link, std::function<void()> start);
    void endLinkJoin(); // listeners removed, answers of this attempt ignored
    void stopListening();
    void restartWatchdog();
    void watchdogExpired();
    // Ends the join on the first screen, saying `why`.
    void giveUp(const QString &why);
    void gatewayFound(const QString &address);
    void accountFound(const amf::Value &account);
    void keyAnswered(const amf::Value &answer);

    meetingApp_Tellarion_Android &m_app;
    JoinState m_state = JoinState::Idle;
    quint64 m_attempt = 0; // answers of an earlier attempt carry an older number
    clk::Timer m_watchdog;
    std::unique_ptr<EndpointFinder> m_finder;
    bool m_listening = false;
    QString m_domain;
    QString m_key;
    QByteArray m_digestKey;
    quint64 m_invitation = 0;
};
