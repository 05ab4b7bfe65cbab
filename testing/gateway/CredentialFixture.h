#pragma once
// The dashboard's credential manager and exhibit-file manager on the test
// gateway: accounts with passwords, a login kept per web session (cookie),
// the wait answer for a number of attempts, expired passwords, the recovery
// mail; the invitations of an address; the shared and submitted files of a
// deposition key and each account's own files.
//
// Calls that name an account ("getMeetingsByEmail", "exhibitFilesByEmail",
// "updateCredMgrPass") are bound to the session's login: another account's
// address, or none logged in, is refused with a fault.
#include "TestGateway.h"

#include <QHash>

namespace testgateway {

class CredentialFixture {
public:
    struct Account {
        QString password;
        bool expired = false;
        QList<amf::Value> invitations;
        QList<amf::Value> userFiles;
    };

    explicit CredentialFixture(TestGateway &dashboard);

    void addAccount(const QString &email, const Account &account) { m_accounts.insert(email, account); }
    Account &account(const QString &email) { return m_accounts[email]; }
    // The next `attempts` logins answer "Error. Please wait <seconds> seconds".
    void waitFor(int attempts, int seconds) { m_waits = attempts, m_waitSeconds = seconds; }
    void setDepositionFiles(const QString &key, const QList<amf::Value> &shared, const QList<amf::Value> &submitted);
    // Logs session `session` in as `email` (a password-reset link does this).
    void logInSession(const QString &session, const QString &email) { m_sessions.insert(session, email); }
    QString sessionEmail(const QString &session) const { return m_sessions.value(session); }
    QStringList resetMails() const { return m_resetMails; }

    static const QString kRefused;

private:
    ScriptedAnswer accountCall(const RecordedCall &call, const QString &email, const std::function<amf::Value(Account &)> &answer);

    TestGateway &m_gateway;
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_sessions;
    QHash<QString, QList<amf::Value>> m_shared, m_submitted;
    QStringList m_resetMails;
    int m_waits = 0;
    int m_waitSeconds = 0;
};

} // namespace testgateway
