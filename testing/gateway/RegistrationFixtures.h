#pragma once
// The registration service ("meeting.Registration") of the test gateway, as
// the web service answers a meeting that takes registrations:
//
// - "initRegData" (domain, meeting id): the registration data record;
// - "checkEmail" / "confirmEmail" (meeting id, e-mail): whether the address
//   is registered, and its registrant id and payment;
// - "getRegistrationFields" (meeting id): the field rows;
// - "registerUser" (meeting id, record): records the record and answers a
//   new registrant id (or `registerAnswer` when that is set, e.g. 0);
// - "confirmationMailer" (receipt, e-mail, meeting id): records the receipt;
// - "registrantAttend" (meeting id, e-mail, password): "Success. Record
//   updated." for a paid registrant (the password checked where the meeting
//   says so), "User has not paid." for an unpaid one.
//
// The book is shared, so a test sees what was recorded and can mark a
// registrant paid as the payment server's notification would.
#include "TestGateway.h"

#include <memory>
#include <optional>

namespace testgateway {

struct RegisteredGuest {
    QString email;
    qint64 id = 0;
    bool paid = true;
    QString password;
};

struct RegistrationMeeting {
    int meetingId = 4243;
    QString accountDomain = QStringLiteral("acme.example");
    QString name = QStringLiteral("Annual members' meeting");
    QString host = QStringLiteral("Hana Host");
    QString scheduled = QStringLiteral("2026-12-28 18:30:00"); // UTC
    QString dateMask = QStringLiteral("MM/DD/YYYY");
    QString timeMask = QStringLiteral("L:NN A");
    QString callIn = QStringLiteral("+1 555 0100");
    QString attendeeCode = QStringLiteral("4711");
    QString logo = QStringLiteral("/logos/acme.png");
    bool checkPassword = false; // registrantAttend checks the registrant's password
    bool requirePayment = false;
    QString fee = QStringLiteral("0.00");
    QString currency = QStringLiteral("USD");
    QString merchantType;    // "std": the checkout page; else the express checkout
    QString merchantAccount = QStringLiteral("merchant@acme.example");
    amf::Value fields = defaultFields();
    std::optional<amf::Value> registerAnswer; // replaces the new id when set
    QList<RegisteredGuest> registered;

    // E-mail, phone, full name, password, a radio and a check field.
    static amf::Value defaultFields();
    static amf::Value field(const QString &id, const QString &name, const QString &type, bool required,
                            const QStringList &options = {});
};

struct RegistrationBook {
    QList<RegistrationMeeting> meetings;
    QList<amf::Value> records;  // "registerUser" records, in order
    QStringList receipts;       // "confirmationMailer" receipts, in order
    QStringList receiptEmails;
    qint64 nextId = 57;

    RegistrationMeeting *meeting(int id);
    RegisteredGuest *guest(int meetingId, const QString &email);
    amf::Value registrationData(const RegistrationMeeting &m) const;
};

class RegistrationFixtures {
public:
    static void scriptGateway(TestGateway &gateway, std::shared_ptr<RegistrationBook> book);
};

} // namespace testgateway
