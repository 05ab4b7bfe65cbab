// The registration rules without screens: the e-mail step's answers, the
// form's checks, record, receipt and guest link, and the payment hand-off's
// addresses and answers.
#include "entry/PaymentHandOff.h"
#include "entry/RegisterStep.h"
#include "entry/RegistrationForm.h"

#include <QUrlQuery>
#include <QtTest>

using entry::PaymentHandOff;
using entry::RegField;
using entry::RegFieldInput;
using entry::RegisterStep;
using entry::RegistrationForm;
using Kind = RegisterStep::Outcome::Kind;
// Both macros register the types with Qt's meta-type system so that addColumn and QFETCH can carry
// them through the test tables. They have to stand at global scope, which is why they come before
// the unnamed namespace.
Q_DECLARE_METATYPE(amf::Value)
Q_DECLARE_METATYPE(RegisterStep::Outcome::Kind)

namespace {
// Builds the meeting's registration data. An undefined payment or fee leaves its key out of the
// record altogether, so a row can test a missing key as distinct from a key holding "0" or an
// empty text.
amf::Value regdata(const amf::Value &payment, const amf::Value &fee)
{
    // The date and the two masks belong together: dateText renders this stored time as 12/28/2026
    // 18:30 for UTC, so changing any of the three also changes what detailsAndPaymentState
    // expects.
    amf::Value d = amf::Value::record({{"Meet_Name", "Annual meeting"},
                                       {"Meet_HostUserName", "Hana"},
                                       {"Meet_ScheduledDateTime", "2026-12-28 18:30:00"},
                                       {"Acc_DateMask", "MM/DD/YYYY"},
                                       {"Acc_TimeMask", "JJ:NN"},
                                       {"Meet_RegistrationCurrency", "USD"}});
    if (!payment.isUndefined())
        d.set(QStringLiteral("Meet_RequireRegPayment"), payment);
    if (!fee.isUndefined())
        d.set(QStringLiteral("Meet_RegistrationFee"), fee);
    return d;
}

RegistrationForm form(const amf::Value &data, qint64 userid = 0, const QString &email = QStringLiteral("ann@example.com"))
{
    // The id is converted to double because it travels as an AMF number, which is a double; whole
    // numbers such as 57 pass through exactly.
    return RegistrationForm(amf::Value::record({{"email", email},
                                                {"meeting", amf::Value::record({{"Acc_Domain", "acme.example"}, {"Meet_ID", 4243}})},
                                                {"regdata", data},
                                                {"userid", double(userid)}}));
}

// Input for a text field; the radio choice and the ticks keep their defaults. The text is read as
// Latin-1, so pass plain ASCII literals: a UTF-8 literal with accents would come out as the wrong
// characters.
RegFieldInput typed(const char *text)
{
    RegFieldInput in;
    in.text = QString::fromLatin1(text);
    return in;
}

// Input for a radio field. The option is not checked here, so a row can pass a value beyond the
// list, such as 7 for three options. The aggregate rows write -1 for no choice.
RegFieldInput chose(int option)
{
    RegFieldInput in;
    in.chosen = option;
    return in;
}

// Fills RegField by position, so the order id, name, type, required, options has to match the
// struct's own order.
RegField field(const char *id, const char *name, const char *type, bool required, QStringList options = {})
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(type), required, options};
}
} // namespace

// Qt Test finds the tests through the private slots and runs a slot once for each row of the slot
// with the same name plus _data. A failing QVERIFY or QCOMPARE returns from the slot at once, so
// later checks in it can rely on the earlier ones.
class TestRegistrationRules : public QObject {
    Q_OBJECT
private slots:
    // Each row streams its values in the order the columns are added: payment, fee, answer,
    // outcome. Row names are printf formats, so a percent sign in one would have to be doubled.
    void emailCheck_data()
    {
        QTest::addColumn<amf::Value>("payment");
        QTest::addColumn<amf::Value>("fee");
        QTest::addColumn<amf::Value>("answer");
        QTest::addColumn<Kind>("outcome");
        // A default value is undefined, so regdata leaves the key out when a row passes it.
        const amf::Value none;
        QTest::addRow("not registered (false) opens the form") << amf::Value("1") << amf::Value("5.00") << amf::Value(false) << Kind::OpenForm;
        QTest::addRow("not registered (0) opens the form") << amf::Value("1") << amf::Value("5.00") << amf::Value(0) << Kind::OpenForm;
        QTest::addRow("not registered (\"0\") opens the form") << none << none << amf::Value("0") << Kind::OpenForm;
        // The fee is judged by its exact text. "0.00" means free, so a registered address is
        // refused, while the number 0, the text "0.0" and a missing fee all count as a charge and
        // lead to ConfirmEmail.
        QTest::addRow("a free fee \"0.00\" refuses a registered address") << amf::Value("1") << amf::Value("0.00") << amf::Value(true) << Kind::Popup;
        QTest::addRow("a fee written 0 is a charge") << amf::Value("1") << amf::Value(0) << amf::Value(1) << Kind::ConfirmEmail;
        QTest::addRow("a fee written 0.0 is a charge") << amf::Value("1") << amf::Value("0.0") << amf::Value("1") << Kind::ConfirmEmail;
        QTest::addRow("a missing fee is a charge") << amf::Value(1) << none << amf::Value(true) << Kind::ConfirmEmail;
        QTest::addRow("no payment flag refuses") << amf::Value("0") << amf::Value("5.00") << amf::Value(true) << Kind::Popup;
        QTest::addRow("a missing payment flag refuses") << none << amf::Value("5.00") << amf::Value(true) << Kind::Popup;
        QTest::addRow("a non-numeric payment flag refuses") << amf::Value("yes") << amf::Value("5.00") << amf::Value(true) << Kind::Popup;
        // NaN is a number but not a usable flag. It must act like "0" or a missing flag, so a
        // registered address is refused although the fee is 5.00.
        QTest::addRow("NaN is no payment flag") << amf::Value(std::nan("")) << amf::Value("5.00") << amf::Value(true) << Kind::Popup;
        // Being registered takes true, 1 or "1". Another non-zero number such as "2" is treated
        // like 0, and the form opens.
        QTest::addRow("\"2\" is not registered") << amf::Value("1") << amf::Value("5.00") << amf::Value("2") << Kind::OpenForm;
    }
    // The registration data has to be set before the answer is judged, because payment flag and
    // fee decide between a popup and the e-mail confirmation.
    void emailCheck()
    {
        QFETCH(amf::Value, payment);
        QFETCH(amf::Value, fee);
        QFETCH(amf::Value, answer);
        QFETCH(Kind, outcome);
        RegisterStep step;
        step.setRegistrationData(regdata(payment, fee));
        const RegisterStep::Outcome o = step.emailChecked(answer);
        QCOMPARE(o.kind, outcome);
        // The message is checked for popups and the id for an opened form, where it must be 0
        // because an unregistered address has no registrant id yet. For ConfirmEmail the kind
        // alone is checked.
        if (o.kind == Kind::Popup)
            QCOMPARE(o.message, QString::fromLatin1(RegisterStep::kAlreadyRegistered));
        if (o.kind == Kind::OpenForm)
            QCOMPARE(o.userid, 0);
    }

    // The first three answers go to the same step object, and each depends on what the earlier
    // ones left behind, so their order matters. The second object starts without a remembered id
    // to show the difference.
    void emailConfirmation()
    {
        RegisterStep step;
        step.setRegistrationData(regdata("1", "5.00"));
        // Unpaid: the form opens with the registrant id (a text 57 is the number 57).
        RegisterStep::Outcome o = step.emailConfirmed(amf::Value::record({{"Reg_UserPaid", "0"}, {"Reg_UserID", "57"}}));
        QCOMPARE(o.kind, Kind::OpenForm);
        QCOMPARE(o.userid, 57);
        // This remembered 57 is what the next two paid answers are compared with.
        QCOMPARE(step.rememberedUserId(), 57);
        // Paid for another id than the one remembered: the mismatch.
        o = step.emailConfirmed(amf::Value::record({{"Reg_UserPaid", 1}, {"Reg_UserID", 58}}));
        // 58 differs from the remembered 57, hence the popup. The mismatch must not overwrite the
        // remembered id, or the next answer with 57 would fail as well.
        QCOMPARE(o.kind, Kind::Popup);
        QCOMPARE(o.message, QString::fromLatin1(RegisterStep::kMismatch));
        // Paid for the remembered id: on to the form as paid; payment is no longer asked for.
        o = step.emailConfirmed(amf::Value::record({{"Reg_UserPaid", "1"}, {"Reg_UserID", 57.0}}));
        QCOMPARE(o.kind, Kind::OpenForm);
        QVERIFY(o.paid);
        QCOMPARE(o.userid, 57);
        // The data still says flag "1" and fee "5.00", which would normally give ConfirmEmail for
        // a registered address. After the paid confirmation the same answer gives the popup
        // instead.
        QCOMPARE(step.emailChecked(true).kind, Kind::Popup);

        // Paid, first confirmed here: registered and paid.
        RegisterStep fresh;
        fresh.setRegistrationData(regdata("1", "5.00"));
        o = fresh.emailConfirmed(amf::Value::record({{"Reg_UserPaid", "1"}, {"Reg_UserID", "57"}}));
        // This is the same paid answer for 57 that opened the form above. With no id remembered
        // from an unpaid confirmation, it ends in a popup.
        QCOMPARE(o.kind, Kind::Popup);
        QCOMPARE(o.message, QString::fromLatin1(RegisterStep::kRegisteredAndPaid));
        // A missing id reads as 0.
        o = fresh.emailConfirmed(amf::Value::record({{"Reg_UserPaid", "0"}}));
        QCOMPARE(o.kind, Kind::OpenForm);
        QCOMPARE(o.userid, 0);
    }

    // Inputs match fields by position. The failed column is an index into fields, with -1 for a
    // pass; values is compared for passing rows and onVerify for failing ones.
    void submitChecks_data()
    {
        QTest::addColumn<QList<RegField>>("fields");
        QTest::addColumn<QList<RegFieldInput>>("inputs");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<int>("failed"); // -1: passes
        QTest::addColumn<bool>("onVerify");
        QTest::addColumn<QString>("values"); // field_<id>=value, joined by "|"
        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::addRow("a required radio with no choice fails")
            << QList<RegField>{field("17", "Role", "radio", true, abc)} << QList<RegFieldInput>{{}} << QString() << 0 << false << QString();
        QTest::addRow("an optional radio submits an empty value")
            << QList<RegField>{field("17", "Role", "radio", false, abc)} << QList<RegFieldInput>{{}} << QString() << -1 << false
            << QStringLiteral("field_17=");
        // The ticks line up with the options: true, false, true over A, B, C gives "A,C", sent as
        // one value under field_18.
        QTest::addRow("a check field joins the ticked options with a comma")
            << QList<RegField>{field("18", "Sessions", "check", true, abc)}
            << QList<RegFieldInput>{{QString(), -1, {true, false, true}}} << QString() << -1 << false << QStringLiteral("field_18=A,C");
        QTest::addRow("a required check field with none ticked fails")
            << QList<RegField>{field("18", "Sessions", "check", true, abc)}
            << QList<RegFieldInput>{{QString(), -1, {false, false, false}}} << QString() << 0 << false << QString();
        // "pw1" against "pw2" fails at index 1, and onVerify tells the caller that the second
        // password input is the one to point at. The field has the type "text" like the e-mail
        // field, so the type is not what makes it a password.
        QTest::addRow("differing passwords fail on the verify input")
            << QList<RegField>{field("0", "Email", "text", true), field("3", "Password", "text", true)}
            << QList<RegFieldInput>{typed("a@b.c"), typed("pw1")} << QStringLiteral("pw2") << 1 << true << QString();
        QTest::addRow("an empty optional password with an empty verify passes")
            << QList<RegField>{field("3", "Password", "text", false)} << QList<RegFieldInput>{{}} << QString() << -1 << false
            << QStringLiteral("field_3=");
        QTest::addRow("a required text left empty fails")
            << QList<RegField>{field("0", "Email", "text", true), field("2", "Full Name", "text", true)}
            << QList<RegFieldInput>{typed("a@b.c"), {}} << QString() << 1 << false << QString();
        // The unknown kind is marked required and has no input, yet it must not block the form. It
        // adds neither a field_9 key nor a receipt line.
        QTest::addRow("a field of an unknown kind shows its caption and submits nothing")
            << QList<RegField>{field("9", "Notes", "textarea", true), field("0", "Email", "text", true)}
            << QList<RegFieldInput>{{}, typed("a@b.c")} << QString() << -1 << false << QStringLiteral("field_0=a@b.c");
        // 7 lies beyond the three options, so it counts as no choice and the required field fails
        // instead of reading past the list.
        QTest::addRow("a radio choice out of range is no choice")
            << QList<RegField>{field("17", "Role", "radio", true, abc)} << QList<RegFieldInput>{chose(7)} << QString() << 0 << false
            << QString();
    }
    // Runs the submission and checks one of two results: the record and receipt of a pass, or the
    // position, message and remembered values of a failure.
    void submitChecks()
    {
        QFETCH(QList<RegField>, fields);
        QFETCH(QList<RegFieldInput>, inputs);
        QFETCH(QString, verify);
        QFETCH(int, failed);
        QFETCH(bool, onVerify);
        QFETCH(QString, values);
        const RegistrationForm f = form(regdata("0", "0.00"));
        const RegistrationForm::Submission s = f.submit(fields, inputs, verify, std::nullopt, 300);
        if (failed < 0) {
            QVERIFY(!s.failedField);
            // Gathers the field_ entries and passes over the record's other keys, such as
            // Reg_UserPaid and Reg_TZOffset, which belong to no form field.
            QStringList got;
            for (const QString &k : s.record.keys()) {
                if (k.startsWith(u"field_"))
                    got << k + QLatin1Char('=') + s.record.get(k).toString();
            }
            QCOMPARE(got.join(QLatin1Char('|')), values);
            // The receipt must have one line for each submitted field, also when the value is
            // empty, as with the optional radio.
            QCOMPARE(s.receipt.size(), got.size());
        } else {
            // This check has to come before the dereference below, since reading an empty optional
            // is undefined; on failure the macro leaves the slot first.
            QVERIFY(s.failedField);
            QCOMPARE(*s.failedField, failed);
            QCOMPARE(s.failedOnVerify, onVerify);
            // The message carries the field's caption, and differing passwords use the same
            // wording: "Required value for Password missing. Please fill in all required fields."
            QCOMPARE(s.message, QStringLiteral("Required value for ") + fields[failed].name
                                    + QStringLiteral(" missing. Please fill in all required fields."));
            // The fields before the failing one are remembered already.
            QCOMPARE(s.remembered.size(), failed);
        }
    }

    // Reg_UserPaid is the reverse of the payment flag: where no payment is required the registrant
    // is recorded as paid. The fee is "0.00" in all rows, so flag "1" gives paid 0 even with a
    // free fee.
    void recordCarriesPaymentTimeZoneAndReminder_data()
    {
        QTest::addColumn<amf::Value>("payment");
        QTest::addColumn<int>("paid");
        QTest::addRow("flag \"0\": paid 1") << amf::Value("0") << 1;
        QTest::addRow("flag \"1\": paid 0") << amf::Value("1") << 0;
        QTest::addRow("no flag: paid 1") << amf::Value() << 1;
    }
    void recordCarriesPaymentTimeZoneAndReminder()
    {
        QFETCH(amf::Value, payment);
        QFETCH(int, paid);
        const RegistrationForm f = form(regdata(payment, "0.00"));
        // An empty field list still yields a full record. The reminder comes in as the text "2.5"
        // and must read back as 2.5, and the offset 300 goes into the record unchanged.
        const auto s = f.submit({}, {}, {}, QStringLiteral("2.5"), 300);
        QCOMPARE(s.record.get(u"Reg_UserPaid").toInt(), paid);
        QCOMPARE(s.record.get(u"Reg_TZOffset").toInt(), 300);
        QCOMPARE(s.record.get(u"reminderInterval").toDouble(), 2.5);
        // Without a reminder choice the key is left out of the record, which differs from sending
        // an interval of 0.
        QVERIFY(!f.submit({}, {}, {}, std::nullopt, 0).record.contains(u"reminderInterval"));
    }

    // The id column uses 0 for failure. The answer may arrive as a number or as text, so "57" must
    // succeed like a number, while 0, "0", an empty text, false, null and "ok" all mean failure.
    void registerAnswer_data()
    {
        QTest::addColumn<amf::Value>("answer");
        QTest::addColumn<qint64>("id"); // 0: failed
        QTest::addRow("the number 0") << amf::Value(0) << qint64(0);
        QTest::addRow("the text \"0\"") << amf::Value("0") << qint64(0);
        QTest::addRow("an empty text") << amf::Value("") << qint64(0);
        QTest::addRow("false") << amf::Value(false) << qint64(0);
        QTest::addRow("no value") << amf::Value::null() << qint64(0);
        QTest::addRow("the text 57") << amf::Value("57") << qint64(57);
        QTest::addRow("the number 58") << amf::Value(58) << qint64(58);
        QTest::addRow("a text that is no number") << amf::Value("ok") << qint64(0);
    }
    void registerAnswer()
    {
        QFETCH(amf::Value, answer);
        QFETCH(qint64, id);
        const auto got = RegistrationForm::registeredId(answer);
        // An empty result becomes 0 here, so this comparison does not tell an empty result from a
        // returned 0.
        QCOMPARE(got.value_or(0), id);
    }

    // Compares the whole receipt text, using a meeting name, a field value, an address and a full
    // name that each hold characters needing escape in HTML or in a link.
    void receiptIsThePartsTextWithEveryValueEscaped()
    {
        amf::Value d = regdata("1", "5.00");
        d.set(QStringLiteral("Meet_Name"), QStringLiteral("Q&A <live>"));
        const RegistrationForm f = form(d, 0, QStringLiteral("ann+x@example.com"));
        const QString receipt =
            f.receipt({{QStringLiteral("Full Name"), QStringLiteral("<script>alert(1)</script>")}, {QStringLiteral("Role"), QString()}},
                      QStringLiteral("12/28/2026 13:30"), QStringLiteral("Ann O'Neil"));
        // The link is encoded twice, in this order: first percent-encoding of the values, then
        // HTML escaping of the whole address. "Q&A <live>" becomes Q%26A%20%3Clive%3E, and the
        // separators become &amp;. The apostrophe in O'Neil passes the first step unchanged and
        // turns into &#39; in the second; otherwise it would end the single-quoted href. The empty
        // Role keeps its caption.
        const QString expected = QStringLiteral(
            "<html><body style='font-family:Arial, Helvetica, sans-serif; font-size:12px'>"
            "<p>You have successfully registered for a meeting<br/><br/>"
            "<b>Host: </b>Hana<br/><b>Meeting: </b>Q&amp;A &lt;live&gt;<br/><b>Date: </b>12/28/2026 13:30<br/>"
            "<br/><u>Registration Details</u><br/>"
            "<b>Full Name: </b>&lt;script&gt;alert(1)&lt;/script&gt;<br/><b>Role: </b><br/>"
            "<br/><u>A payment may still be required in order to join this meeting.</u><br/><br/>"
            "To join the meeting now, click here: <a href='http://acme.example/guest/#id=4243&amp;meetname=Q%26A%20%3Clive%3E"
            "&amp;email=ann%2Bx%40example.com&amp;name=Ann%20O&#39;Neil'>Q&amp;A &lt;live&gt;</a><br/><br/>"
            "*An Email reminder will be sent to ann+x@example.com 8 hours before the meeting begins.</p></body></html>");
        QCOMPARE(receipt, expected);
        // A free meeting has no payment line; the 8 hours are always named.
        const QString free = form(regdata("0", "5.00")).receipt({}, QString(), QString());
        // The fee is 5.00, but with flag "0" the meeting does not charge, so the payment line has
        // to be absent.
        QVERIFY(!free.contains(u"payment may still be required"));
        QVERIFY(free.contains(u" 8 hours before the meeting begins."));
    }

    // The link depends on the form's address and the given name. An empty name drops the whole
    // name part instead of leaving "&name=" at the end.
    void guestLink_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("link");
        QTest::addRow("no full name, no name part") << QString()
                                                    << QStringLiteral("http://acme.example/guest/#id=4243&meetname=Annual%20meeting&email=ann%40example.com");
        // The ë is encoded as its two UTF-8 bytes, %C3%AB, and the space as %20 rather than a
        // plus. The marks ( ) . * ! ~ ' stay as they are, while the @ of the address becomes %40.
        QTest::addRow("the name percent-encoded, marks kept")
            << QStringLiteral("Zoë (Dr.) *!~'") << QStringLiteral("http://acme.example/guest/#id=4243&meetname=Annual%20meeting"
                                                       "&email=ann%40example.com&name=Zo%C3%AB%20(Dr.)%20*!~'");
    }
    void guestLink()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, link);
        QCOMPARE(form(regdata("0", "0.00")).guestLink(fullName), link);
    }

    // Reads the form's derived values: charge, date, reminder, visible fields and logo. Apart from
    // f, each check builds its own form, so none affects another.
    void detailsAndPaymentState()
    {
        const RegistrationForm f = form(regdata("1", "12.50"));
        QVERIFY(f.charges());
        QCOMPARE(f.chargeAmount(), QStringLiteral("12.50 USD"));
        // A charge needs both conditions: flag "1" with "0.00" is free, and flag "0" with "12.50"
        // is free too.
        QVERIFY(!form(regdata("1", "0.00")).charges());
        QVERIFY(!form(regdata("0", "12.50")).charges());
        // The scheduled time is UTC: 18:30 shows as 13:30 five hours behind.
        QCOMPARE(f.dateText(QTimeZone(-5 * 3600)), QStringLiteral("12/28/2026 13:30"));
        QCOMPARE(form(regdata("0", "0.00")).dateText(QTimeZone::utc()), QStringLiteral("12/28/2026 18:30"));
        // A scheduled time that cannot be read gives an empty date text, not the raw "soon".
        amf::Value bad = regdata("0", "0.00");
        bad.set(QStringLiteral("Meet_ScheduledDateTime"), QStringLiteral("soon"));
        QCOMPARE(form(bad).dateText(QTimeZone::utc()), QString());
        // The reminder group: a new registrant of an account that enables it.
        const amf::Value on = amf::Value::record({{"Acc_EnableRegRemindEmail", "1"}});
        // f has userid 0, so it counts as a new registrant. The reminder also needs the account
        // setting to be on: "0" and a missing key both hide it.
        QVERIFY(f.showsReminder(on));
        QVERIFY(!f.showsReminder(amf::Value::record({{"Acc_EnableRegRemindEmail", "0"}})));
        QVERIFY(!f.showsReminder(amf::Value::record()));
        // With userid 57 the registrant already exists, so the reminder stays hidden although the
        // account enables it, and the form fields are not shown either.
        QVERIFY(!form(regdata("1", "12.50"), 57).showsReminder(on));
        QVERIFY(!form(regdata("1", "12.50"), 57).showsFields());
        // The logo in the scheme the user settings choose.
        amf::Value logo = regdata("0", "0.00");
        // The stored logo path is relative and is joined to the meeting's domain; the argument
        // chooses between https (true) and http (false).
        logo.set(QStringLiteral("Logo_RelativeURL"), QStringLiteral("/logos/a.png"));
        QCOMPARE(form(logo).logoAddress(true), QStringLiteral("https://acme.example/logos/a.png"));
        QCOMPARE(form(logo).logoAddress(false), QStringLiteral("http://acme.example/logos/a.png"));
    }

    void fieldRows()
    {
        // The middle entry is no record and must be skipped without disturbing the others, so the
        // radio row ends up at index 1. Ids become text from either form: the number 0 gives "0"
        // and the text "17" stays "17".
        QList<amf::Value> rows{amf::Value::record({{"RegFld_ID", 0}, {"RegFld_Name", "Email"}, {"RegFld_Type", "text"}, {"RF2M_Required", "1"}}),
                               amf::Value("not a row"),
                               amf::Value::record({{"RegFld_ID", "17"}, {"RegFld_Name", "<b>Role</b>"}, {"RegFld_Type", "radio"},
                                                   {"options", amf::Value::list({"A", "B"})}})};
        const QList<RegField> fields = RegistrationForm::fields(amf::Value::list(rows));
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0].id, QStringLiteral("0"));
        QVERIFY(fields[0].required);
        // Markup in a caption is kept as plain text data at this stage, neither stripped nor
        // escaped.
        QCOMPARE(fields[1].name, QStringLiteral("<b>Role</b>"));
        QCOMPARE(fields[1].options, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // The radio row has no RF2M_Required key, and a missing key means optional.
        QVERIFY(!fields[1].required);
        // More rows than the form accepts, to show that the list is cut at kMaxFields. This works
        // as a test of the limit while that constant stays below 5000.
        QList<amf::Value> many;
        for (int i = 0; i < 5000; ++i)
            many.append(amf::Value::record({{"RegFld_ID", i + 10}, {"RegFld_Name", "F"}, {"RegFld_Type", "text"}}));
        QCOMPARE(RegistrationForm::fields(amf::Value::list(many)).size(), RegistrationForm::kMaxFields);
        QVERIFY(RegistrationForm::fields(amf::Value("nope")).isEmpty());
    }

    // The merchant type is matched exactly and with regard to case: "std" uses the checkout page,
    // while "STD", an empty type and "xc" do not.
    void merchantPath_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("page");
        QTest::addRow("std") << QStringLiteral("std") << true;
        QTest::addRow("STD") << QStringLiteral("STD") << false;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("express") << QStringLiteral("xc") << false;
    }
    void merchantPath()
    {
        QFETCH(QString, type);
        QFETCH(bool, page);
        QCOMPARE(PaymentHandOff::usesCheckoutPage(type), page);
    }

    // Covers the address of the checkout page and the smaller pieces of the express path: its
    // address, its request body and the position of the web view.
    void checkoutAddress()
    {
        // Filled by position. The leading 57 is the registrant id, which must come back as the
        // invoice and as ruid in the return address, so that a payment can be tied to its
        // registrant.
        entry::PaymentRequest r{57, QStringLiteral("12.50"), QStringLiteral("USD"), QStringLiteral("shop@acme.example"),
                                QStringLiteral("Q&A meeting"), QStringLiteral("4243"), QStringLiteral("acme.example"),
                                QStringLiteral("ann+x@example.com")};
        // The second base ends in a slash, yet notify_url below is expected with a single slash
        // before paypal.
        const QUrl url = PaymentHandOff::checkoutAddress(QStringLiteral("https://checkout.example/cgi-bin/webscr"),
                                                         QStringLiteral("https://pay.example/"), r);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), QStringLiteral("/cgi-bin/webscr"));
        const QUrlQuery q(url);
        // Values are compared fully decoded. "Q&A meeting" comes back whole only if its & was
        // encoded in the address; a bare one would split the query there. The # in the return
        // address must be encoded for a like reason, since it would otherwise start the fragment
        // and end the query.
        const auto value = [&](const char *k) { return q.queryItemValue(QString::fromLatin1(k), QUrl::FullyDecoded); };
        QCOMPARE(value("cmd"), QStringLiteral("_xclick"));
        QCOMPARE(value("business"), r.merchantAccount);
        QCOMPARE(value("amount"), QStringLiteral("12.50"));
        QCOMPARE(value("item_name"), QStringLiteral("Q&A meeting"));
        QCOMPARE(value("item_number"), QStringLiteral("4243"));
        QCOMPARE(value("invoice"), QStringLiteral("57"));
        QCOMPARE(value("notify_url"), QStringLiteral("https://pay.example/paypal/ipmt.php"));
        QCOMPARE(value("quantity"), QStringLiteral("1"));
        QCOMPARE(value("no_note"), QStringLiteral("1"));
        QCOMPARE(value("no_shipping"), QStringLiteral("1"));
        QCOMPARE(value("currency_code"), QStringLiteral("USD"));
        // The return address keeps the plus sign inside; the query encodes it.
        QCOMPARE(value("return"), QStringLiteral("https://acme.example/registration/#id=4243&email=ann+x@example.com&ruid=57"));
        // Checked on the encoded text, because QUrlQuery leaves a bare plus as a plus and the
        // comparisons above would not notice it. Form decoding on a server reads a bare plus as a
        // space, which would change the address.
        QVERIFY(url.toString(QUrl::FullyEncoded).contains(u"ann%2Bx%40example.com"));
        // Only https servers.
        QVERIFY(!PaymentHandOff::checkoutAddress(QStringLiteral("http://checkout.example/cgi-bin/webscr"), {}, r).isValid());
        // An http base yields an invalid URL rather than one upgraded to https, so a caller can
        // test isValid() before opening it.
        QVERIFY(!PaymentHandOff::expressAddress(QStringLiteral("http://pay.example")).isValid());
        QCOMPARE(PaymentHandOff::expressAddress(QStringLiteral("https://pay.example/")).toString(),
                 QStringLiteral("https://pay.example/paypal/xcpay.php"));
        QCOMPARE(PaymentHandOff::expressBody(57), QByteArray("reguid=57"));
        QCOMPARE(PaymentHandOff::webViewTop(100, 160), 50);
    }

    // The body is either an error text or an address to open. The capitalised word "Error"
    // anywhere makes it an error shown as received. Otherwise the address must be https; http and
    // javascript give kNotSecure instead.
    void expressAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::addRow("\"Error\" inside other words") << QByteArray("TransactionError: declined") << true
                                                      << QStringLiteral("TransactionError: declined");
        // The match regards case: "error" inside a token is an ordinary part of an https address
        // and must not stop the payment.
        QTest::addRow("\"error\" in lower case is an address") << QByteArray("https://checkout.example/x?token=error") << false
                                                               << QString();
        QTest::addRow("a plain-http address is not opened") << QByteArray("http://checkout.example/x") << true
                                                            << QString::fromLatin1(PaymentHandOff::kNotSecure);
        QTest::addRow("a script address is not opened") << QByteArray("javascript:alert(1)") << true
                                                        << QString::fromLatin1(PaymentHandOff::kNotSecure);
    }
    void expressAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, text);
        const auto a = PaymentHandOff::readExpressAnswer(body);
        QCOMPARE(a.error, error);
        // The text is compared for errors and the address for successes, so the empty text in the
        // success row is not checked.
        if (error)
            QCOMPARE(a.text, text);
        else
            QCOMPARE(a.address, QUrl(QString::fromLatin1(body)));
    }
};

// Runs the class under QCoreApplication, so no window system is needed. The generated .moc is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegistrationRules)
#include "tst_RegistrationRules.moc"
