/*
 * Answers the credential and exhibit-file calls of a test gateway from in-memory tables. The
 * constructor registers one handler per call. A successful validateCredMgr ties the caller's
 * session to an address in m_sessions, and the account calls then compare against that entry.
 * Tests fill the tables through the setters, and handlers read them at call time, so changes made
 * between calls take effect.
 */
#include "CredentialFixture.h"

namespace testgateway {

const QString CredentialFixture::kRefused = QStringLiteral("Not logged in as this account.");

namespace {
const QString kCred = QStringLiteral("meeting.CredentialMgr");
const QString kFiles = QStringLiteral("meeting.ExhibitFileManager");

QString arg(const RecordedCall &c, int i)
{
    return c.request.arguments.value(i).toString();
}
} // namespace

// The handlers capture this, so the fixture must outlive any call the gateway passes to them.
CredentialFixture::CredentialFixture(TestGateway &dashboard) : m_gateway(dashboard)
{
    m_gateway.handleCall(kCred, QStringLiteral("getCredMgrStatus"), [this](const RecordedCall &c) {
        // An unknown session yields an empty address, which is reported as "noauth".
        const QString email = m_sessions.value(c.session);
        return ScriptedAnswer::value(amf::Value(email.isEmpty() ? QStringLiteral("noauth") : email));
    });
    m_gateway.handleCall(kCred, QStringLiteral("validateCredMgr"), [this](const RecordedCall &c) {
        // Checked before the credentials, so even a correct login is held off. After waitFor(2,
        // 30) two attempts get the wait answer and the third is judged.
        if (m_waits > 0) {
            --m_waits;
            return ScriptedAnswer::value(amf::Value(QStringLiteral("Error. Please wait %1 seconds").arg(m_waitSeconds)));
        }
        const QString email = arg(c, 0);
        const auto it = m_accounts.constFind(email);
        // An unknown address and a wrong password give the same answer; the end test comes first
        // because it must not be dereferenced.
        if (it == m_accounts.constEnd() || it->password != arg(c, 1))
            return ScriptedAnswer::value(amf::Value(QStringLiteral("Error. Invalid Login")));
        // An expired password still logs the session in, which updateCredMgrPass needs in order to
        // accept the new one.
        m_sessions.insert(c.session, email);
        return ScriptedAnswer::value(
            amf::Value(it->expired ? QStringLiteral("Success. Password has expired") : QStringLiteral("Success")));
    });
    m_gateway.handleCall(kCred, QStringLiteral("updateCredMgrPass"), [this](const RecordedCall &c) {
        const QString email = arg(c, 0);
        // Answers false here instead of the fault accountCall() gives. The contains() test matters
        // because operator[] below would create a missing account.
        if (m_sessions.value(c.session) != email || !m_accounts.contains(email))
            return ScriptedAnswer::value(amf::Value(false));
        m_accounts[email].password = arg(c, 1);
        m_accounts[email].expired = false;
        return ScriptedAnswer::value(amf::Value(true));
    });
    m_gateway.handleCall(QStringLiteral("meeting.Main"), QStringLiteral("sendResetToken"), [this](const RecordedCall &c) {
        const QString email = arg(c, 0);
        if (!email.contains(u'@'))
            return ScriptedAnswer::value(amf::Value(QStringLiteral("Error. Malformed email address.")));
        if (!m_accounts.contains(email))
            return ScriptedAnswer::value(amf::Value(QStringLiteral("Error. Invalid email.")));
        // Addresses are recorded in order and repeats are kept, so a test can count the mails.
        m_resetMails << email;
        return ScriptedAnswer::value(amf::Value(QStringLiteral("Success.")));
    });
    m_gateway.handleCall(kCred, QStringLiteral("getMeetingsByEmail"), [this](const RecordedCall &c) {
        return accountCall(c, arg(c, 0), [](Account &a) { return amf::Value::list(a.invitations); });
    });
    m_gateway.handleCall(kFiles, QStringLiteral("exhibitFilesByEmail"), [this](const RecordedCall &c) {
        return accountCall(c, arg(c, 0), [](Account &a) { return amf::Value::record({{"userFiles", amf::Value::list(a.userFiles)}}); });
    });
    // The shared and submitted lists depend on the deposition key alone, with no login needed; an
    // unknown key gives an empty list.
    m_gateway.handleCall(kFiles, QStringLiteral("getSharedFiles"), [this](const RecordedCall &c) {
        return ScriptedAnswer::value(amf::Value::list(m_shared.value(arg(c, 0))));
    });
    m_gateway.handleCall(kFiles, QStringLiteral("getSubmittedFiles"), [this](const RecordedCall &c) {
        return ScriptedAnswer::value(amf::Value::list(m_submitted.value(arg(c, 0))));
    });
}

void CredentialFixture::setDepositionFiles(const QString &key, const QList<amf::Value> &shared, const QList<amf::Value> &submitted)
{
    m_shared.insert(key, shared);
    m_submitted.insert(key, submitted);
}

ScriptedAnswer CredentialFixture::accountCall(const RecordedCall &c, const QString &email,
                                              const std::function<amf::Value(Account &)> &answer)
{
    // The empty test is needed because a session without a login also reads as an empty address,
    // and the two would compare equal.
    if (email.isEmpty() || m_sessions.value(c.session) != email || !m_accounts.contains(email))
        return ScriptedAnswer::runtimeFault(kRefused);
    // The callback gets the stored account by reference, so it may change it as well as read it.
    return ScriptedAnswer::value(answer(m_accounts[email]));
}

} // namespace testgateway
