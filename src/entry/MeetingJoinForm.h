#pragma once
// The rules of the standard meeting's join form, without widgets: the modes
// by the meeting's security ("pass", "reg"), the prefills, the checks as the
// user types (e-mail length and syntax, the registration check against the
// web service, the password rule), the account record's effect (Join allowed,
// licence row and box), the join check, the optional host login and the hand
// over to the joiner. The screen shows what the model says and forwards the
// user's edits.
//
// Sounder than the plain rules: each registration check is tagged with the
// e-mail and password it was sent for, and an answer for texts that are no
// longer current is ignored; a non-empty prefilled password counts as
// trusted; a shown licence box must be ticked to join; release() gives the
// form back (Join enabled again) with a message when the join went no
// further. The host-login digest is formed, sent and dropped: never kept or
// traced.
#include "JoinEdition.h"
#include "amf/AmfValue.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace entry {

class MeetingJoinForm : public QObject {
    Q_OBJECT
public:
    enum class Field { Name, Email, Password, HostUser, HostPassword, Licence };
    Q_ENUM(Field)

    struct Prefill {
        QString name;     // the user settings' "name"
        QString email;    // the launch link's "email"
        QString password; // the launch link's "mpass"
    };
    // What the joiner is given.
    struct JoinRequest {
        QString domain;
        QString userName;
        int meetingId = 0;
        QString password;
        QString email;
        bool host = false;
    };

    static constexpr const char *kEmailTooShort = "Your email must be at least 5 characters long.";
    static constexpr const char *kEmailMalformed = "Your email is not formatted properly.";
    static constexpr const char *kPasswordTooShort = "Your password must be at least 1 characters long.";
    static constexpr const char *kErrorEncountered = "Error encountered";
    // An empty name (or the prompt left in place) says what is missing.
    static constexpr const char *kNameMissing = "Please enter your name.";
    static constexpr const char *kPasswordMissing = "Please enter the meeting's password.";
    static constexpr const char *kNotRegistered = "Your Email is not registered. Please click Register first.";
    static constexpr const char *kLicenceRequired = "Please accept the license agreement to join.";
    static constexpr const char *kHostLoginFailed = "Incorrect User Name or Password. Please try again.";
    static constexpr const char *kPaymentPopup =
        "Your Registration payment has not been received. Please click Register to pay now.\n\n"
        "If you feel you have reached this message in error, please contact your meeting Host.";
    static constexpr const char *kUnconfirmedPopup =
        "Your Registration has not yet been confirmed by the Host.\n\n"
        "If you feel you have reached this message in error, please contact your meeting Host.";
    static constexpr const char *kRegistrationConfirmed = "Success. Record updated.";
    static constexpr const char *kWaitTitle = "please wait...";

    MeetingJoinForm(const amf::Value &meeting, const QString &applicationName, const Prefill &prefill,
                    QObject *parent = nullptr);
    ~MeetingJoinForm() override;

    // The creation steps: modes, prefills, and in registration mode the first
    // registration check; with `askServer`, the check and (in the host
    // edition) the host-level question go at once to the global gateway,
    // else only the e-mail's own checks run until gatewayFound().
    void open(bool askServer = true);
    // The account's gateway is now the global one: the registration check
    // and the host-level question go there.
    void gatewayFound();
    // Asks "getAccount" for the meeting's domain on the global gateway; the
    // answer goes to accountArrived().
    void fetchAccount();
    // The account record: Join allowed, licence row and box. With
    // `joinAtOnce` the form then joins by itself.
    void accountArrived(const amf::Value &account, bool joinAtOnce = false);

    // The user's edits.
    void setName(const QString &text) { m_name = text; }
    void setEmail(const QString &text);
    void setPassword(const QString &text);
    void setHostBox(bool ticked) { m_hostBox = ticked; }
    void setHostUser(const QString &text) { m_hostUser = text; }
    void setHostPassword(const QString &text) { m_hostPassword = text; }
    void setLicenceAccepted(bool ticked) { m_licenceAccepted = ticked; }
    // The name field's prompt, which does not count as a name.
    void setNamePrompt(const QString &text) { m_namePrompt = text; }

    // Join (button or Enter).
    void join();
    // The joiner went no further: the form takes joins again and shows `text`
    // (when not empty) in a popup.
    void release(const QString &text);

    // What the screen shows.
    const JoinEdition &edition() const { return m_edition; }
    QString title() const { return m_title; }
    bool passwordMode() const { return m_passwordMode; }
    bool registrationMode() const { return m_registrationMode; }
    bool emailRowShown() const { return m_registrationMode; }
    bool passwordRowShown() const { return m_passwordRowShown; }
    QString passwordCaption() const;
    bool recordingNoticeShown() const;
    bool joinEnabled() const { return m_accountOk && !m_handedOver; }
    bool registerEnabled() const { return m_registerEnabled; }
    bool busy() const { return m_handedOver; }
    bool licenceShown() const { return !m_licence.isEmpty(); }
    bool licenceBoxShown() const { return m_licenceBox; }
    // The licence text as the form shows it: wrapped in "<body>" when it has none.
    QString licenceHtml() const;
    QString errorText(Field field) const { return m_marks.value(field); }
    bool isMarked(Field field) const { return m_marks.contains(field); }
    bool emailTrusted() const { return m_emailTrusted; }
    bool passwordTrusted() const { return m_passwordTrusted; }
    bool host() const { return m_host; }
    bool handedOver() const { return m_handedOver; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    const amf::Value &meeting() const { return m_meeting; }

    // "" when the text passes the e-mail length and syntax checks, else the
    // error text for it.
    static QString emailProblem(const QString &text);
    // The host login's digest: lowercase hexadecimal MD5 of the session id,
    // ":" and the password, characters taken as 8-bit values.
    static QByteArray loginDigest(const QString &sessionId, const QString &password);

signals:
    void changed();
    // A field got an error text: the screen focuses it and scrolls it into view.
    void fieldMarked(entry::MeetingJoinForm::Field field, const QString &text);
    void popup(const QString &text);
    // The account allows logins and Join is enabled: the screen takes the
    // record's skin, exit address and date masks from here.
    void accountAccepted(const amf::Value &account);
    // The join check passed: the name is worth keeping for the next prefill.
    void nameAccepted(const QString &name);
    // The join is handed to the joiner.
    void handOver(const entry::MeetingJoinForm::JoinRequest &request);

private:
    void checkRegistration(bool askServer = true);
    void askAuthLevel();
    void registrationAnswered(const QString &email, const QString &password, const amf::Value &answer);
    bool verifyFields();
    void hostLogin();
    void mark(Field field, const QString &text);
    void unmark(Field field);

    amf::Value m_meeting;
    JoinEdition m_edition;
    QString m_title;
    bool m_passwordMode = false;
    bool m_registrationMode = false;
    bool m_passwordRowShown = false;
    bool m_accountOk = false;
    bool m_registerEnabled = true;
    QString m_licence;
    bool m_licenceBox = false;
    bool m_licenceAccepted = false;

    QString m_name;
    QString m_namePrompt;
    QString m_email;
    QString m_password;
    bool m_hostBox = false;
    QString m_hostUser;
    QString m_hostPassword;

    bool m_emailTrusted = false;
    bool m_passwordTrusted = false;
    bool m_host = false;
    bool m_handedOver = false;
    bool m_loggingIn = false;
    QHash<Field, QString> m_marks;
};

} // namespace entry

Q_DECLARE_METATYPE(entry::MeetingJoinForm::JoinRequest)
