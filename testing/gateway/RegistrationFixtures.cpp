/*
 * Answers registration calls on a test gateway from a book that the handlers and the test hold
 * together. Each handler checks its argument count first, then works on the book. registerUser and
 * confirmationMailer write to it and the others read it, so a guest added by registerUser is found
 * by later checkEmail, confirmEmail and registrantAttend calls. Changes the test makes in the book
 * show in the next answer.
 */
#include "RegistrationFixtures.h"

namespace testgateway {

namespace {
const QString kRegistration = QStringLiteral("meeting.Registration");

// Builds the fault text from two Latin-1 literals, for example "getRegistrationFields takes the
// meeting id".
ScriptedAnswer wrongArguments(const char *method, const char *what)
{
    return ScriptedAnswer::runtimeFault(QStringLiteral("%1 takes %2").arg(QLatin1String(method), QLatin1String(what)));
}
} // namespace

// The required flag goes out as the string "1" or "0", and a field without choices still carries
// an empty "options" list.
amf::Value RegistrationMeeting::field(const QString &id, const QString &name, const QString &type, bool required,
                                      const QStringList &options)
{
    QList<amf::Value> opts;
    for (const QString &o : options)
        opts.append(o);
    return amf::Value::record({{"RegFld_ID", id},
                               {"RegFld_Name", name},
                               {"RegFld_Type", type},
                               {"RF2M_Required", required ? QStringLiteral("1") : QStringLiteral("0")},
                               {"options", amf::Value::list(opts)}});
}

// The ids are not in numeric order. Ids 0 and 3 matter beyond this list: registerUser reads the
// e-mail from "field_0" and the password from "field_3", so renumbering those rows means changing
// that handler too.
amf::Value RegistrationMeeting::defaultFields()
{
    return amf::Value::list({
        field(QStringLiteral("0"), QStringLiteral("Email"), QStringLiteral("text"), true),
        field(QStringLiteral("2"), QStringLiteral("Full Name"), QStringLiteral("text"), true),
        field(QStringLiteral("1"), QStringLiteral("Phone"), QStringLiteral("text"), false),
        field(QStringLiteral("3"), QStringLiteral("Password"), QStringLiteral("text"), true),
        field(QStringLiteral("17"), QStringLiteral("Role"), QStringLiteral("radio"), true,
              {QStringLiteral("Member"), QStringLiteral("Guest")}),
        field(QStringLiteral("18"), QStringLiteral("Sessions"), QStringLiteral("check"), false,
              {QStringLiteral("Morning"), QStringLiteral("Noon"), QStringLiteral("Evening")}),
    });
}

// The pointer leads into the list itself, so callers can change the meeting, but it must not be
// kept across a change to the list. With duplicate ids the first meeting wins.
RegistrationMeeting *RegistrationBook::meeting(int id)
{
    for (RegistrationMeeting &m : meetings) {
        if (m.meetingId == id)
            return &m;
    }
    return nullptr;
}

RegisteredGuest *RegistrationBook::guest(int meetingId, const QString &email)
{
    RegistrationMeeting *m = meeting(meetingId);
    if (!m)
        return nullptr;
    for (RegisteredGuest &g : m->registered) {
        if (g.email.compare(email, Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

amf::Value RegistrationBook::registrationData(const RegistrationMeeting &m) const
{
    return amf::Value::record({
        {"Logo_RelativeURL", m.logo},
        {"Meet_HostUserName", m.host},
        {"Meet_Name", m.name},
        {"Meet_ScheduledDateTime", m.scheduled},
        {"Acc_DateMask", m.dateMask},
        {"Acc_TimeMask", m.timeMask},
        {"Meet_CallInNumber", m.callIn},
        {"Meet_AttendeeCode", m.attendeeCode},
        {"Meet_RequireRegPayment", m.requirePayment ? QStringLiteral("1") : QStringLiteral("0")},
        {"Meet_RegistrationFee", m.fee},
        {"Meet_RegistrationCurrency", m.currency},
        {"Merchant_Type", m.merchantType},
        {"Merchant_StdAccountID", m.merchantAccount},
    });
}

// The handlers hold shared ownership of the book, so it lives as long as they do. They dereference
// it unchecked: it must not be null.
void RegistrationFixtures::scriptGateway(TestGateway &gateway, std::shared_ptr<RegistrationBook> book)
{
    gateway.handle(kRegistration, QStringLiteral("initRegData"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 2)
            return wrongArguments("initRegData", "the account domain and the meeting id");
        const RegistrationMeeting *m = book->meeting(int(r.arguments[1].toInt()));
        // A meeting asked for under another account's domain gets the same fault as an unknown
        // meeting.
        if (!m || m->accountDomain.compare(r.arguments[0].toString(), Qt::CaseInsensitive) != 0)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no registration for that meeting"));
        return ScriptedAnswer::value(book->registrationData(*m));
    });
    gateway.handle(kRegistration, QStringLiteral("checkEmail"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 2)
            return wrongArguments("checkEmail", "the meeting id and the e-mail address");
        // An unknown meeting gives false here, not a fault.
        return ScriptedAnswer::value(book->guest(int(r.arguments[0].toInt()), r.arguments[1].toString()) != nullptr);
    });
    gateway.handle(kRegistration, QStringLiteral("confirmEmail"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 2)
            return wrongArguments("confirmEmail", "the meeting id and the e-mail address");
        // Unlike checkEmail, a missing registrant is a fault here, as there is no id or payment
        // state to report.
        const RegisteredGuest *g = book->guest(int(r.arguments[0].toInt()), r.arguments[1].toString());
        if (!g)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no registrant with that address"));
        return ScriptedAnswer::value(amf::Value::record(
            {{"Reg_UserPaid", g->paid ? QStringLiteral("1") : QStringLiteral("0")}, {"Reg_UserID", QString::number(g->id)}}));
    });
    gateway.handle(kRegistration, QStringLiteral("getRegistrationFields"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 1)
            return wrongArguments("getRegistrationFields", "the meeting id");
        const RegistrationMeeting *m = book->meeting(int(r.arguments[0].toInt()));
        if (!m)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no such meeting"));
        return ScriptedAnswer::value(m->fields);
    });
    gateway.handle(kRegistration, QStringLiteral("registerUser"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 2 || !r.arguments[1].isRecord())
            return wrongArguments("registerUser", "the meeting id and the registration record");
        RegistrationMeeting *m = book->meeting(int(r.arguments[0].toInt()));
        if (!m)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no such meeting"));
        const amf::Value &record = r.arguments[1];
        // The record is kept before the answer is chosen, so a test can inspect it even when
        // registerAnswer replaces the normal result.
        book->records.append(record);
        // With a fixed answer no guest is added and no id is used up.
        if (m->registerAnswer)
            return ScriptedAnswer::value(*m->registerAnswer);
        RegisteredGuest g;
        g.email = record.get(u"field_0").toString();
        // With the book's initial nextId the first guest gets 57 and the next 58.
        g.id = book->nextId++;
        // Replaces the struct's default of paid: a guest counts as paid here when the record's
        // value reads as 1.
        g.paid = record.get(u"Reg_UserPaid").toInt() == 1;
        g.password = record.get(u"field_3").toString();
        m->registered.append(g);
        return ScriptedAnswer::value(QString::number(g.id));
    });
    gateway.handle(kRegistration, QStringLiteral("confirmationMailer"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 3)
            return wrongArguments("confirmationMailer", "the receipt, the e-mail address and the meeting id");
        // Both lists grow together, so the same index in each belongs to one call.
        book->receipts.append(r.arguments[0].toString());
        book->receiptEmails.append(r.arguments[1].toString());
        return ScriptedAnswer::value(true);
    });
    gateway.handle(kRegistration, QStringLiteral("registrantAttend"), [book](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 3)
            return wrongArguments("registrantAttend", "the meeting id, the e-mail and the password");
        const RegistrationMeeting *m = book->meeting(int(r.arguments[0].toInt()));
        const RegisteredGuest *g = book->guest(int(r.arguments[0].toInt()), r.arguments[1].toString());
        // An unknown meeting or guest is answered with a text result, where other handlers raise a
        // fault.
        if (!m || !g)
            return ScriptedAnswer::value(QStringLiteral("No registration record found."));
        // The password comes before payment, so an unpaid guest with a wrong password hears about
        // the password.
        if (m->checkPassword && g->password != r.arguments[2].toString())
            return ScriptedAnswer::value(QStringLiteral("Password is incorrect."));
        return ScriptedAnswer::value(g->paid ? QStringLiteral("Success. Record updated.") : QStringLiteral("User has not paid."));
    });
}

} // namespace testgateway
