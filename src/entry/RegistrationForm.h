#pragma once
// The rules of the registration form ("RegisterStep2"), free of widgets: the
// meeting details and payment state read from the handed-in data, the field
// list built from "getRegistrationFields", the checks of a submit with the
// registration record and receipt rows they build, the "registerUser" answer,
// and the receipt mailed to the registrant.
//
// Field ids compare as texts; "0" is the e-mail address, "1" the phone, "2"
// the full name, "3" the password (with a verify input). Every text that
// reaches the receipt from the server or the user is HTML-escaped; the guest
// link's values are percent-encoded as URI components.
#include "amf/AmfValue.h"

#include <QDateTime>
#include <QTimeZone>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace entry {

struct RegField {
    QString id;
    QString name;
    QString type; // "text", "radio", "check" or anything else (a caption only)
    bool required = false;
    QStringList options;
};

// What the user gave for one field: the text of a "text" field, the chosen
// option of a "radio" field (-1: none), the ticked options of a "check" field.
struct RegFieldInput {
    QString text;
    int chosen = -1;
    QList<bool> ticked;
};

class RegistrationForm {
public:
    static constexpr int kMaxFields = 1000;
    static constexpr const char *kFailed = "Registration failed.";
    static constexpr const char *kFieldError = "Please fill in all required fields.";
    static constexpr const char *kPayInstruction = "Click Pay Now to save and enter your payment information.";
    static constexpr const char *kHeadingConfirmed = "You have successfully registered for this meeting";
    static constexpr const char *kConfirmationText =
        "A confirmation email containing this information will be sent to you momentarily. "
        "If you do not receive this email, please check the Spam / Junk folder in your email client.\n\n"
        "If this meeting is scheduled to begin now, you can navigate to the "
        "Join page by clicking 'Join Meeting' below. You do not need to wait until you receive the confirmation email.";
    // The captions of the detail lines (the receipt repeats the first three).
    static constexpr const char *kHostCaption = "Host: ";
    static constexpr const char *kMeetingCaption = "Meeting: ";
    static constexpr const char *kDateCaption = "Date: ";

    // {email, meeting, regdata, userid[, paid]}.
    explicit RegistrationForm(const amf::Value &data);

    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    QString accountDomain() const { return m_domain; }
    QString meetingId() const { return m_meetingId; }
    const amf::Value &registrationData() const { return m_regdata; }
    qint64 registrantId() const { return m_regUserId; }
    void setRegistrantId(qint64 id) { m_regUserId = id; }
    // Handed in by the e-mail step for an address that has registered and paid.
    bool alreadyPaid() const { return m_paid; }

    QString hostName() const;
    QString meetingName() const;
    QString callInNumber() const;
    QString attendeeCode() const;
    // The scheduled start in `zone`, formatted with the account's date and
    // time masks; "" when the server's text is unreadable.
    QString dateText(const QTimeZone &zone) const;
    QString logoAddress(bool secure) const;

    bool requirePayment() const { return m_requirePayment; }
    QString fee() const { return m_fee; }
    QString currency() const { return m_currency; }
    QString chargeAmount() const { return m_fee + QLatin1Char(' ') + m_currency; }
    // The payment flag is set and the fee is not exactly "0.00".
    bool charges() const { return m_requirePayment && m_fee != QLatin1String("0.00"); }
    QString merchantType() const;
    QString merchantAccount() const;

    // The reminder group shows for a new registrant of an account whose
    // Acc_EnableRegRemindEmail equals 1.
    bool showsReminder(const amf::Value &accountSettings) const;

    // The field rows in list order; rows that are not records are skipped,
    // and at most kMaxFields are kept.
    static QList<RegField> fields(const amf::Value &rows);
    // Of a registrant who still has to pay: none.
    bool showsFields() const { return m_regUserId == 0; }

    struct Submission {
        amf::Value record = amf::Value::record();
        QList<std::pair<QString, QString>> receipt; // {label, value} per field
        QList<std::pair<QString, QString>> remembered; // {field id, value} of the fields that passed
        // The first failing field (its index; onVerify for the password's verify input).
        std::optional<int> failedField;
        bool failedOnVerify = false;
        QString message; // the message label's text when a field failed
    };
    // Walks the fields in order as a submit does; stops at the first failure.
    // `tzOffset` is UTC minus local time in minutes; `reminderHours` is
    // present only when the reminder box is ticked.
    Submission submit(const QList<RegField> &fields, const QList<RegFieldInput> &inputs, const QString &verify,
                      std::optional<QString> reminderHours, int tzOffset) const;

    // The registrant id of a "registerUser" answer; none when it failed.
    static std::optional<qint64> registeredId(const amf::Value &answer);

    // The receipt as one HTML text. `dateShown` is the date line as shown;
    // `fullName` the remembered full name (may be empty).
    QString receipt(const QList<std::pair<QString, QString>> &rows, const QString &dateShown,
                    const QString &fullName) const;
    // "http://<domain>/guest/#id=<id>&meetname=...&email=...[&name=...]".
    QString guestLink(const QString &fullName) const;

    // encodeURIComponent: UTF-8, letters, digits and - _ . ! ~ * ' ( ) kept.
    static QString encodeComponent(const QString &text);
    static QString htmlEscaped(const QString &text);

private:
    QString text(QStringView key) const;

    QString m_email;
    QString m_domain;
    QString m_meetingId;
    amf::Value m_regdata = amf::Value::record();
    qint64 m_regUserId = 0;
    bool m_paid = false;
    bool m_requirePayment = false;
    QString m_fee = QStringLiteral("0.00");
    QString m_currency;
};

} // namespace entry
