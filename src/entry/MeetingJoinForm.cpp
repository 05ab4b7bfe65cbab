/*
 * Decides which fields carry errors and when a join may go ahead, from the meeting record, the
 * account record, the user's edits and the web service's answers. open() sets the modes that the
 * later checks read, and an accepted account record sets m_accountOk, without which join() does
 * nothing. join() reruns the field checks, then either emits handOver or goes through hostLogin(),
 * which calls join() again once the login succeeds. Errors gather in m_marks, while m_loggingIn
 * and m_handedOver keep a second join from starting while one is under way.
 */
#include "MeetingJoinForm.h"

#include "MeetingListing.h"
#include "MeetingProperties.h"
#include "ResultGuard.h"
#include "shell/webservice/AMFRemote.h"

#include "session/HostLoginDigest.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace entry {

namespace {
const QString kMain = QStringLiteral("meeting.Main");
} // namespace

MeetingJoinForm::MeetingJoinForm(const amf::Value &meeting, const QString &applicationName, const Prefill &prefill,
                                 QObject *parent)
    : QObject(parent), m_meeting(meeting), m_edition(JoinEdition::forApplication(applicationName)),
      m_name(prefill.name), m_email(prefill.email), m_password(prefill.password)
{
    // A fault during the host login gives the form back with the fault's text.
    AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &e) {
        // A fault reported while no host login runs is ignored here, so the background questions
        // do not raise a login popup.
        if (!m_loggingIn)
            return;
        m_loggingIn = false;
        emit popup(e.alertMsg.isEmpty() ? QString::fromLatin1(kHostLoginFailed) : e.alertMsg);
        emit changed();
    });
}

MeetingJoinForm::~MeetingJoinForm()
{
    // The listener was registered with this object as its owner and captures it, so it must go
    // when the object does.
    AMFRemote::removeEventListeners(this);
}

void MeetingJoinForm::open(bool askServer)
{
    const QString security = m_meeting.get(u"security").toString();
    // Any other security value leaves both modes off, and then neither an e-mail nor a password is
    // demanded. In "reg" the password row depends on requireRegPass, while verifyFields() demands
    // a password only for "pass".
    m_passwordMode = security == u"pass";
    m_registrationMode = security == u"reg";
    m_passwordRowShown = m_passwordMode || (m_registrationMode && MeetingListing::flag(m_meeting.get(u"requireRegPass")));
    // A password that came with the link is the user's own entry: no retyping.
    m_passwordTrusted = m_passwordRowShown && !m_password.isEmpty();
    m_title = m_edition.title;
    if (m_registrationMode)
        checkRegistration(askServer);
    if (askServer)
        askAuthLevel();
    emit changed();
}

void MeetingJoinForm::gatewayFound()
{
    if (m_registrationMode)
        checkRegistration();
    askAuthLevel();
}

void MeetingJoinForm::askAuthLevel()
{
    if (!m_edition.hostSection)
        return;
    AMFRemote::call(QString(), kMain, QStringLiteral("authLevel"), guarded(this, [this](const AMFResultEvent &e) {
        // Any other answer leaves m_host as it was. Once true, it makes join() skip the host login
        // and travels in the join request.
        if (e.result.toString() == u"host") {
            m_host = true;
            emit changed();
        }
    }));
}

QString MeetingJoinForm::passwordCaption() const
{
    return m_passwordMode ? QStringLiteral("Password:") : QStringLiteral("Your Password:");
}

bool MeetingJoinForm::recordingNoticeShown() const
{
    return MeetingListing::flag(m_meeting.get(u"AL_EnableRecording"));
}

void MeetingJoinForm::fetchAccount()
{
    AMFRemote::call(QString(), QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"),
                    guarded(this, [this](const AMFResultEvent &e) { accountArrived(e.result); }),
                    {m_meeting.get(u"Acc_Domain").toString()});
}

void MeetingJoinForm::accountArrived(const amf::Value &account, bool joinAtOnce)
{
    if (!account.isRecord() || MeetingProperties::readsAsZero(account.get(u"Acc_EnableLogin")))
        return; // login not allowed: Join stays disabled
    m_licence = account.get(u"Acc_GuestEULA").toString();
    // The box needs both a licence text and the flag. A text without the flag is shown but does
    // not hold up the join.
    m_licenceBox = !m_licence.isEmpty() && MeetingListing::flag(account.get(u"Acc_ShowEULACheck"));
    // Must be set before the signals and the optional join, because joinEnabled() and join() both
    // read it.
    m_accountOk = true;
    emit changed();
    emit accountAccepted(account);
    if (joinAtOnce)
        join();
}

QString MeetingJoinForm::licenceHtml() const
{
    if (m_licence.contains(QLatin1String("<body>"), Qt::CaseInsensitive))
        return m_licence;
    return QStringLiteral("<body>") + m_licence + QStringLiteral("</body>");
}

QString MeetingJoinForm::emailProblem(const QString &text)
{
    if (text.size() < 5)
        return QString::fromLatin1(kEmailTooShort);
    // One "@", a local part of the usual characters, a domain of dot-joined
    // labels ending in a top-level label of letters; anchored at the very
    // start and end (\z: no line feed may follow, as "$" would allow).
    static const QRegularExpression address(QStringLiteral(
        R"(\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(@([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,}\z)"));
    if (!address.match(text).hasMatch())
        return QString::fromLatin1(kEmailMalformed);
    return {};
}

void MeetingJoinForm::setEmail(const QString &text)
{
    m_email = text;
    checkRegistration();
}

void MeetingJoinForm::setPassword(const QString &text)
{
    m_password = text;
    // Without a password row the text is only stored, and no mark or check follows from it.
    if (!m_passwordRowShown)
        return;
    m_passwordTrusted = false;
    if (text.isEmpty()) {
        mark(Field::Password, QString::fromLatin1(kPasswordTooShort));
        emit changed();
        return;
    }
    // Trust here means only that something was typed. In registration mode the check below sends
    // the new password with the e-mail, and the answer can still mark this field.
    m_passwordTrusted = true;
    unmark(Field::Password);
    checkRegistration();
    emit changed();
}

void MeetingJoinForm::checkRegistration(bool askServer)
{
    m_registerEnabled = true;
    if (!m_registrationMode) {
        emit changed();
        return;
    }
    // Trust is withdrawn before the question goes out, so a join pressed while the answer is
    // pending is refused as not registered.
    m_emailTrusted = false;
    const QString problem = emailProblem(m_email);
    if (!problem.isEmpty()) {
        mark(Field::Email, problem);
        emit changed();
        return;
    }
    if (!askServer)
        return;
    // Copies of both texts travel with the callback, which compares them with the current ones
    // when the answer comes.
    const QString email = m_email;
    const QString password = m_password;
    AMFRemote::call(QString(), QStringLiteral("meeting.Registration"), QStringLiteral("registrantAttend"),
                    guarded(this, [this, email, password](const AMFResultEvent &e) { registrationAnswered(email, password, e.result); }),
                    {m_meeting.get(u"Meet_ID"), email, password});
    emit changed();
}

void MeetingJoinForm::registrationAnswered(const QString &email, const QString &password, const amf::Value &answer)
{
    if (email != m_email || password != m_password)
        return; // an answer for texts the user has since changed
    const QString text = answer.toString();
    // The answers are matched word for word, and one that fits no branch changes neither the marks
    // nor the trust. Only the confirmation turns Register off; the next check turns it on again.
    if (text == u"Password is incorrect.") {
        mark(Field::Password, text);
    } else if (text == u"User has not paid.") {
        emit popup(QString::fromLatin1(kPaymentPopup));
        mark(Field::Email, text);
    } else if (text == u"User unconfirmed.") {
        emit popup(QString::fromLatin1(kUnconfirmedPopup));
        mark(Field::Email, text);
    } else if (text == u"No registration record found.") {
        mark(Field::Email, text);
    } else if (text == QLatin1String(kRegistrationConfirmed)) {
        unmark(Field::Email);
        m_registerEnabled = false;
        m_emailTrusted = true;
    }
    emit changed();
}

bool MeetingJoinForm::verifyFields()
{
    // Starts afresh, so marks from earlier typing or a failed host login do not block this
    // attempt. Each failing field is marked rather than stopping at the first, and fieldMarked
    // goes out in the order name, e-mail, password, licence.
    m_marks.clear();
    // A name of blanks alone counts as missing. The prompt comparison is skipped while no prompt
    // is set.
    if (m_name.trimmed().isEmpty() || (!m_namePrompt.isEmpty() && m_name == m_namePrompt))
        mark(Field::Name, QString::fromLatin1(kNameMissing));
    if (m_registrationMode && !m_emailTrusted) {
        mark(Field::Email, QString::fromLatin1(kErrorEncountered));
        emit popup(QString::fromLatin1(kNotRegistered));
    }
    if (m_passwordMode && !m_passwordTrusted)
        mark(Field::Password, QString::fromLatin1(m_password.isEmpty() ? kPasswordMissing : kErrorEncountered));
    if (m_licenceBox && !m_licenceAccepted)
        mark(Field::Licence, QString::fromLatin1(kLicenceRequired));
    return m_marks.isEmpty();
}

void MeetingJoinForm::join()
{
    if (m_handedOver || !m_accountOk || m_loggingIn)
        return;
    const bool ok = verifyFields();
    emit changed();
    if (!ok)
        return;
    emit nameAccepted(m_name);
    // The login is needed only if the edition offers it, the box is ticked and the user is not yet
    // host. Its success sets m_host and calls join() again, which then falls through to the hand
    // over.
    if (!m_host && m_edition.hostSection && m_hostBox) {
        hostLogin();
        return;
    }
    // Set before the signals, so a receiver that calls join() in response is turned away by the
    // check at the top.
    m_handedOver = true;
    m_title = QString::fromLatin1(kWaitTitle);
    emit changed();
    emit handOver({m_meeting.get(u"Acc_Domain").toString(), m_name, int(m_meeting.get(u"Meet_ID").toInt()), m_password,
                   m_email, m_host});
}

void MeetingJoinForm::hostLogin()
{
    // The two calls are nested because the digest needs the session id from the first answer. The
    // flag stays up across both, blocking further joins and letting the fault listener act.
    m_loggingIn = true;
    AMFRemote::call(QString(), kMain, QStringLiteral("getSessionID"), guarded(this, [this](const AMFResultEvent &session) {
        AMFRemote::call(QString(), kMain, QStringLiteral("doLogin"),
                        guarded(this, [this](const AMFResultEvent &e) {
                            // Cleared before join() is called, which would otherwise return at
                            // once.
                            m_loggingIn = false;
                            if (e.result.toString() == u"Success") {
                                m_host = true;
                                join();
                                return;
                            }
                            // The answer is tested only for success, so both host fields get the
                            // same error.
                            mark(Field::HostUser, QString::fromLatin1(kHostLoginFailed));
                            mark(Field::HostPassword, QString::fromLatin1(kHostLoginFailed));
                            emit popup(QString::fromLatin1(kHostLoginFailed));
                            emit changed();
                        }),
                        {m_meeting.get(u"Acc_Domain").toString(), m_hostUser,
                         QString::fromLatin1(loginDigest(session.result.toString(), m_hostPassword)),
                         QStringLiteral("host")});
    }));
}

void MeetingJoinForm::release(const QString &text)
{
    // The host level, the texts and the account state are kept, so a user already logged in as
    // host can retry without a second login.
    m_handedOver = false;
    m_loggingIn = false;
    m_title = m_edition.title;
    emit changed();
    if (!text.isEmpty())
        emit popup(text);
}

QByteArray MeetingJoinForm::loginDigest(const QString &sessionId, const QString &password)
{
    return session::hostLoginDigest(sessionId, password);
}

void MeetingJoinForm::mark(Field field, const QString &text)
{
    // An empty text is replaced, so a marked field has something to show and differs from an
    // unmarked one, whose errorText() is empty.
    m_marks.insert(field, text.isEmpty() ? QString::fromLatin1(kErrorEncountered) : text);
    emit fieldMarked(field, m_marks.value(field));
}

void MeetingJoinForm::unmark(Field field)
{
    m_marks.remove(field);
}

} // namespace entry
