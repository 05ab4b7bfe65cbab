// The join form's rules: the edition table, the e-mail checks, each
// registration answer and the stale-answer case against the loopback
// gateway, the password rules with and without a prefill, the licence box,
// the host login's digest, and the form given back after a join that went no
// further.
#include "WebServiceFixture.h"
#include "entry/MeetingJoinForm.h"
#include "session/HostLoginDigest.h"

#include <QSignalSpy>
#include <QtTest>

using entry::MeetingJoinForm;
using Field = MeetingJoinForm::Field;
using testgateway::ScriptedAnswer;

namespace {
// Builds the meeting record that the form under test is constructed from. Meet_ID is a number
// while requireRegPass is the string "1" or "0". The id 42 and the domain "acme" are expected
// again in the registrantAttend arguments, in the JoinRequest and in the doLogin handler, so a
// change here must be made there too.
amf::Value meeting(const QString &security, bool regPass = false)
{
    return amf::Value::record({{"Meet_ID", 42},
                               {"Meet_Name", "Weekly"},
                               {"Acc_Domain", "acme"},
                               {"security", security},
                               {"requireRegPass", regPass ? "1" : "0"}});
}
// The default record lets a join go through: login is enabled and there is no licence text. Tests
// that need a licence pass the text and the box flag. accountRules builds its own record because
// it has to be able to leave Acc_EnableLogin out.
amf::Value account(bool eulaCheck = false, const QString &eula = {})
{
    return amf::Value::record({{"Acc_EnableLogin", "1"}, {"Acc_GuestEULA", eula}, {"Acc_ShowEULACheck", eulaCheck ? 1 : 0}});
}
} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row. Where the gateway is used, the fixture listens and the endpoint is set
// before the form is opened, since opening can already send a request. The fixture is declared
// before the form, so the form is destroyed first.
class TestMeetingJoinForm : public QObject {
    Q_OBJECT
private slots:
    // The columns must be added in the order in which the rows stream their values, and QFETCH
    // finds them by name and exact type.
    void editions_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("host");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("meetingCaption");
        QTest::addColumn<QString>("nameCaption");
        QTest::addColumn<bool>("date");
        // This edition has no host section, so tests that are not about the host login use the
        // same application name to keep that part out of the way.
        QTest::addRow("this app") << "Tellarion" << false << "Join Meeting" << "Meeting Name:" << "Your Name:" << true;
        QTest::addRow("Nuptavo") << "Nuptavo" << true << "Join Meeting" << "Meeting Name:" << "Your Name:" << true;
        QTest::addRow("Nuptavo-debug") << "Nuptavo-debug" << true << "Join Meeting" << "Meeting Name:" << "Your Name:" << true;
        QTest::addRow("Vitarnex") << "Vitarnex" << false << "Enter Doctor's Office" << "Doctor's Office Code:"
                                  << "Patient Name:" << false;
        QTest::addRow("Sanavio-debug") << "Sanavio-debug" << false << "Enter Provider's Office" << "Provider's Office Code:"
                                       << "Patient Name:" << false;
        // The name is compared with its case: "nuptavo" gets the general captions, which "Nuptavo"
        // has too, but not the host section.
        QTest::addRow("near miss: case") << "nuptavo" << false << "Join Meeting" << "Meeting Name:" << "Your Name:" << true;
        // A "-debug" ending is accepted for known names but "-beta" is not, so matching on the
        // start of the name would break this row.
        QTest::addRow("near miss: suffix") << "Vitarnex-beta" << false << "Join Meeting" << "Meeting Name:" << "Your Name:" << true;
    }
    void editions()
    {
        QFETCH(QString, app);
        QFETCH(bool, host);
        QFETCH(QString, title);
        QFETCH(QString, meetingCaption);
        QFETCH(QString, nameCaption);
        QFETCH(bool, date);
        const entry::JoinEdition e = entry::JoinEdition::forApplication(app);
        QCOMPARE(e.hostSection, host);
        QCOMPARE(e.title, title);
        QCOMPARE(e.meetingCaption, meetingCaption);
        QCOMPARE(e.nameCaption, nameCaption);
        QCOMPARE(e.dateShown, date);
    }

    // An empty problem means the address is accepted. The length is judged before the shape:
    // "a@b." has four characters and is too short, while "abcde" has five, passes the length check
    // and is then malformed.
    void emailChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("problem");
        const QString tooShort = QString::fromLatin1(MeetingJoinForm::kEmailTooShort);
        const QString malformed = QString::fromLatin1(MeetingJoinForm::kEmailMalformed);
        QTest::addRow("empty") << "" << tooShort;
        QTest::addRow("four characters") << "a@b." << tooShort;
        QTest::addRow("five, but no address") << "abcde" << malformed;
        QTest::addRow("no domain dot") << "ann@example" << malformed;
        QTest::addRow("two @") << "ann@@example.com" << malformed;
        QTest::addRow("blank inside") << "ann lee@example.com" << malformed;
        QTest::addRow("empty label") << "ann@example..com" << malformed;
        QTest::addRow("plain") << "ann@example.com" << "";
        QTest::addRow("plus and subdomain") << "ann.lee+depo@mail.example.co.uk" << "";
        // A pattern that ends in a dollar sign would let this through, because that anchor also
        // matches just before a final line feed. The check has to cover the whole text.
        QTest::addRow("a final line feed") << "ann@example.com\n" << malformed;
        QTest::addRow("a final carriage return and line feed") << "ann@example.com\r\n" << malformed;
        QTest::addRow("a leading line feed") << "\nann@example.com" << malformed;
    }
    void emailChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, problem);
        QCOMPARE(MeetingJoinForm::emailProblem(email), problem);
    }

    // A row gives the gateway's answer and the state the form must reach: whether the address
    // counts as confirmed, which field carries the answer as its error, which popup appears and
    // whether registering stays possible. Only the confirmed row switches registering off.
    void registrationAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("markedField"); // -1: none
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("registerEnabled");
        QTest::addRow("confirmed") << "Success. Record updated." << true << -1 << "" << false;
        QTest::addRow("wrong password") << "Password is incorrect." << false << int(Field::Password) << "" << true;
        QTest::addRow("not paid") << "User has not paid." << false << int(Field::Email)
                                  << QString::fromLatin1(MeetingJoinForm::kPaymentPopup) << true;
        QTest::addRow("unconfirmed") << "User unconfirmed." << false << int(Field::Email)
                                     << QString::fromLatin1(MeetingJoinForm::kUnconfirmedPopup) << true;
        QTest::addRow("no record") << "No registration record found." << false << int(Field::Email) << "" << true;
        // This text contains "User unconfirmed" and "has not paid" but equals neither answer
        // above, so it must mark no field and raise no popup. Matching on part of the text would
        // fail here.
        QTest::addRow("the joiner's text: nothing") << "User unconfirmed or has not paid." << false << -1 << "" << true;
    }
    void registrationAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, trusted);
        QFETCH(int, markedField);
        QFETCH(QString, popup);
        QFETCH(bool, registerEnabled);
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::setAMFEndpoint(f.gateway.address());
        f.gateway.script("meeting.Registration", "registrantAttend", ScriptedAnswer::value(answer));
        // The meeting requires a registration password, so the prefilled "pw" is expected as the
        // third argument of the call.
        MeetingJoinForm form(meeting("reg", true), "Tellarion", {"Ann", "ann@example.com", "pw"});
        // The spy is attached before open, because open starts the check that may lead to a popup.
        QSignalSpy popups(&form, &MeetingJoinForm::popup);
        form.open();
        // The request is already pending when open returns. The answer is handled later, while the
        // retrying comparison below runs the event loop.
        QCOMPARE(f.client->outstanding(), 1);
        QTRY_COMPARE(f.client->outstanding(), 0); // answered and handled
        QCOMPARE(f.gateway.callsOf("registrantAttend").size(), 1);
        // The argument order is meeting id, address, password. The extra parentheses keep the
        // commas of the list from being read as separate macro arguments.
        QVERIFY((f.gateway.calls().first().request.arguments
                 == QList<amf::Value>{42, QStringLiteral("ann@example.com"), QStringLiteral("pw")}));
        QCOMPARE(form.registerEnabled(), registerEnabled);
        QCOMPARE(form.emailTrusted(), trusted);
        // Both fields are compared, so a mark on the wrong one fails as well. For "User has not
        // paid." the e-mail is marked, the password is not, and the e-mail error is the answer
        // itself while the popup has its own text.
        QCOMPARE(form.isMarked(Field::Email), markedField == int(Field::Email));
        QCOMPARE(form.isMarked(Field::Password), markedField == int(Field::Password));
        // With -1 there is no field to convert, so the error text is compared only for rows that
        // name one.
        if (markedField >= 0)
            QCOMPARE(form.errorText(Field(markedField)), answer);
        QCOMPARE(popups.size(), popup.isEmpty() ? 0 : 1);
        if (!popup.isEmpty())
            QCOMPARE(popups.first().first().toString(), popup);
    }

    void staleRegistrationAnswerIsIgnored()
    {
        // The answer for an address the user has typed past must not trust
        // the current one.
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::setAMFEndpoint(f.gateway.address());
        // The answer depends on the address in the second argument. The old address gets a success
        // held back by 500 on the fixture's clock, and other addresses are refused without delay,
        // so the later request is answered first.
        f.gateway.handle("meeting.Registration", "registrantAttend", [](const remoting::RemotingRequest &r) {
            if (r.arguments.value(1).toString() == u"old@example.com")
                return ScriptedAnswer::value(QStringLiteral("Success. Record updated.")).after(500);
            return ScriptedAnswer::value(QStringLiteral("No registration record found."));
        });
        MeetingJoinForm form(meeting("reg"), "Tellarion", {"Ann", "old@example.com", ""});
        form.open();
        // The first request must have reached the gateway before the address changes, otherwise
        // there would be no old answer to arrive late.
        QTRY_COMPARE(f.gateway.callsOf("registrantAttend").size(), 1);
        form.setEmail("new@example.com");
        QTRY_COMPARE(form.errorText(Field::Email), QStringLiteral("No registration record found."));
        QCOMPARE(f.client->outstanding(), 1); // the old address's answer, delayed
        f.clock.advance(500);
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.gateway.callsOf("registrantAttend").size(), 2);
        // The late success has been handled by now, since nothing is outstanding. It must neither
        // confirm the new address nor wipe the error that belongs to it.
        QVERIFY(!form.emailTrusted());
        QCOMPARE(form.errorText(Field::Email), QStringLiteral("No registration record found."));
        // The same address answered for itself does count.
        form.setEmail("old@example.com");
        // Returning to the old address sends a third request; the success that came late is not
        // reused. This answer is held back as well, so the clock has to be advanced again.
        QTRY_COMPARE(f.gateway.callsOf("registrantAttend").size(), 3);
        f.clock.advance(500);
        QTRY_VERIFY(form.emailTrusted());
    }

    void registrationCheckWithoutAnAddress()
    {
        // A "reg" meeting opened without an e-mail: marked at once, nothing sent.
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::setAMFEndpoint(f.gateway.address());
        MeetingJoinForm form(meeting("reg"), "Tellarion", {"Ann", "", ""});
        form.open();
        QCOMPARE(form.errorText(Field::Email), QString::fromLatin1(MeetingJoinForm::kEmailTooShort));
        // This address is long enough but has no dot in its domain, so the length error gives way
        // to the shape error as soon as the text changes.
        form.setEmail("ann@nowhere");
        QCOMPARE(form.errorText(Field::Email), QString::fromLatin1(MeetingJoinForm::kEmailMalformed));
        // An absent request cannot be waited for, so the event loop is run for a moment to let a
        // stray one arrive before the call list is checked.
        QTest::qWait(50);
        QVERIFY(f.gateway.calls().isEmpty());
        // The account record has to arrive first, because join does nothing without it and the
        // refusal below would then not be reached.
        form.accountArrived(account());
        QSignalSpy popups(&form, &MeetingJoinForm::popup);
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        form.join();
        QCOMPARE(handed.size(), 0);
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups.first().first().toString(), QString::fromLatin1(MeetingJoinForm::kNotRegistered));
    }

    // Two different messages are involved: markAfterEdits is what typing alone leaves behind, and
    // a refused join then puts the missing-password text on the same field.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("prefill");
        QTest::addColumn<QStringList>("edits"); // typed texts in turn
        QTest::addColumn<QString>("markAfterEdits");
        QTest::addColumn<bool>("joins");
        const QString tooShort = QString::fromLatin1(MeetingJoinForm::kPasswordTooShort);
        QTest::addRow("prefill from the link counts") << "pass" << "s3cret" << QStringList{} << "" << true;
        // An untouched empty box is not marked while the form is open; the error appears only when
        // a join is tried.
        QTest::addRow("no prefill, nothing typed") << "pass" << "" << QStringList{} << "" << false;
        QTest::addRow("typed") << "pass" << "" << QStringList{"x"} << "" << true;
        QTest::addRow("typed then deleted") << "pass" << "" << QStringList{"x", ""} << tooShort << false;
        QTest::addRow("prefill deleted") << "pass" << "s3cret" << QStringList{""} << tooShort << false;
        // An empty security value switches the password rule off, so deleting the text neither
        // marks the field nor stops the join.
        QTest::addRow("open meeting: no rule") << "" << "" << QStringList{"x", ""} << "" << true;
    }
    void passwordRules()
    {
        QFETCH(QString, security);
        QFETCH(QString, prefill);
        QFETCH(QStringList, edits);
        QFETCH(QString, markAfterEdits);
        QFETCH(bool, joins);
        MeetingJoinForm form(meeting(security), "Tellarion", {"Ann", "", prefill});
        form.open();
        // Each entry is the whole content of the box after one edit. In "typed then deleted" the
        // form sees "x" and then an empty text, which leaves the too-short mark and makes the join
        // below fail.
        for (const QString &t : edits)
            form.setPassword(t);
        QCOMPARE(form.errorText(Field::Password), markAfterEdits);
        form.accountArrived(account());
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        form.join();
        QCOMPARE(handed.size(), joins ? 1 : 0);
        if (!joins) // every row that does not join has an empty password: it says so
            QCOMPARE(form.errorText(Field::Password), QString::fromLatin1(MeetingJoinForm::kPasswordMissing));
    }

    // The box flag has an effect only when there is licence text. In the first row the flag is set
    // but the text is empty, so no box is shown and the join succeeds without a tick.
    void licenceAndJoin_data()
    {
        QTest::addColumn<QString>("eula");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("joins");
        QTest::addRow("no licence") << "" << true << false << true;
        QTest::addRow("licence without box") << "Terms" << false << false << true;
        QTest::addRow("box not ticked") << "Terms" << true << false << false;
        QTest::addRow("box ticked") << "Terms" << true << true << true;
    }
    void licenceAndJoin()
    {
        QFETCH(QString, eula);
        QFETCH(bool, box);
        QFETCH(bool, ticked);
        QFETCH(bool, joins);
        MeetingJoinForm form(meeting("open"), "Tellarion", {"Ann", "ann@example.com", ""});
        form.open();
        QVERIFY(!form.joinEnabled());
        // The early call must leave the form usable: join is still enabled once the account
        // arrives, which it would not be after a hand-over.
        form.join(); // before the account record: nothing
        form.accountArrived(account(box, eula));
        QCOMPARE(form.licenceShown(), !eula.isEmpty());
        QCOMPARE(form.licenceBoxShown(), box && !eula.isEmpty());
        QVERIFY(form.joinEnabled());
        form.setLicenceAccepted(ticked);
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        form.join();
        QCOMPARE(handed.size(), joins ? 1 : 0);
        // The licence field is marked exactly when the missing tick is what stopped the join.
        QCOMPARE(form.isMarked(Field::Licence), !joins);
        if (!joins)
            return;
        // The request travels as the signal's first argument inside a QVariant. A type that does
        // not match would yield a default-built request, and the comparisons below would show it.
        const auto request = handed.first().first().value<MeetingJoinForm::JoinRequest>();
        QCOMPARE(request.domain, QStringLiteral("acme"));
        QCOMPARE(request.meetingId, 42);
        QCOMPARE(request.userName, QStringLiteral("Ann"));
        // An open meeting hides the e-mail row but still hands the prefilled address on.
        QVERIFY(!form.emailRowShown());
        QCOMPARE(request.email, QStringLiteral("ann@example.com"));
        QCOMPARE(form.title(), QStringLiteral("please wait..."));
        QVERIFY(!form.joinEnabled());
        form.join(); // after hand-over: nothing
        QCOMPARE(handed.size(), 1);
        // The joiner went no further: the form is given back with the reason.
        QSignalSpy popups(&form, &MeetingJoinForm::popup);
        form.release("User unconfirmed or has not paid.");
        QVERIFY(form.joinEnabled());
        QCOMPARE(form.title(), QStringLiteral("Join Meeting"));
        QCOMPARE(popups.size(), 1);
        // The tick is not set again here, so release must keep the accepted licence for the second
        // hand-over to happen.
        form.join();
        QCOMPARE(handed.size(), 2);
    }

    // A missing field counts as enabled, whereas a field that is present but empty, "0" or the
    // number 0 disables joining. Missing and empty must therefore not be treated alike.
    void accountRules_data()
    {
        QTest::addColumn<amf::Value>("enableLogin");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("1") << amf::Value("1") << true;
        QTest::addRow("missing") << amf::Value() << true;
        QTest::addRow("0") << amf::Value("0") << false;
        QTest::addRow("empty") << amf::Value("") << false;
        QTest::addRow("number 0") << amf::Value(0) << false;
    }
    void accountRules()
    {
        QFETCH(amf::Value, enableLogin);
        QFETCH(bool, enabled);
        MeetingJoinForm form(meeting("open"), "Tellarion", {"Ann", "", ""});
        form.open();
        amf::Value record = amf::Value::record();
        // An undefined value stands for the missing row, and the field is then left out of the
        // record altogether instead of being stored as undefined.
        if (!enableLogin.isUndefined())
            record.set("Acc_EnableLogin", enableLogin);
        form.accountArrived(record);
        QCOMPARE(form.joinEnabled(), enabled);
    }

    void nameIsRequired()
    {
        MeetingJoinForm form(meeting("open"), "Tellarion", {"", "", ""});
        // The prompt is the text shown in place of a name. The form has to know it so that it can
        // tell the prompt from a name someone entered.
        form.setNamePrompt("Enter your name");
        form.open();
        form.accountArrived(account());
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        form.join();
        // The first join was tried with an empty name and this one uses the prompt text as the
        // name. Both must be refused, which the count of zero below covers.
        form.setName("Enter your name");
        form.join();
        QCOMPARE(handed.size(), 0);
        QVERIFY(form.isMarked(Field::Name));
        form.setName("Ann");
        form.join();
        QCOMPARE(handed.size(), 1);
    }

    // The join form's digest is the in-meeting login's (HostLogin::digest,
    // same table there): each character's low 8 bits, so "Ł" (U+0141)
    // hashes as "A", never as "?".
    void loginDigestTakesTheLow8Bits_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("digest");
        QTest::addRow("above U+00FF") << "7" << QString::fromUtf8("Ł") << QByteArray("75cae25aead91347e1de9c8e3f86b47d");
        // The euro sign, U+20AC, is cut to AC, while the a-umlaut, U+00E4, already fits and stays
        // E4. A plain Latin-1 conversion would agree on the second but not on the first.
        QTest::addRow("Latin-1") << "u-2" << QString::fromUtf8("pässwort€") << QByteArray("067956158eeae5307e2529b4f92c4b08");
    }
    void loginDigestTakesTheLow8Bits()
    {
        QFETCH(QString, sessionId);
        QFETCH(QString, password);
        QFETCH(QByteArray, digest);
        // The same row is checked against both functions, so a change to one digest without the
        // other fails here.
        QCOMPARE(MeetingJoinForm::loginDigest(sessionId, password), digest);
        QCOMPARE(session::hostLoginDigest(sessionId, password), digest); // the in-meeting login's
    }

    void hostLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("host");
        QTest::addRow("right password") << "hostpw" << true;
        QTest::addRow("wrong password") << "guess" << false;
    }
    // The path is open, authLevel, join, getSessionID, doLogin, and then either a hand-over or a
    // popup. The answer "guest" to authLevel leaves the user without host rights, so the ticked
    // host box makes join log in first.
    void hostLogin()
    {
        QFETCH(QString, password);
        QFETCH(bool, host);
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::setAMFEndpoint(f.gateway.address());
        // The counter numbers the session ids and also tells the doLogin handler which one is
        // current. After a second getSessionID the handler expects "sess-2", so a digest made from
        // "sess-1" would be refused.
        int sessions = 0;
        f.gateway.handle("meeting.Main", "getSessionID", [&sessions](const remoting::RemotingRequest &) {
            return ScriptedAnswer::value(QStringLiteral("sess-%1").arg(++sessions));
        });
        f.gateway.script("meeting.Main", "authLevel", ScriptedAnswer::value(QStringLiteral("guest")));
        // The gateway checks the digest as the server would.
        f.gateway.handle("meeting.Main", "doLogin", [&sessions](const remoting::RemotingRequest &r) {
            // For the first try the hashed text is "sess-1:hostpw", session id and password joined
            // by a colon, and the result is compared as lower-case hex. The text is plain ASCII,
            // so the Latin-1 conversion loses nothing.
            const QByteArray expected = QCryptographicHash::hash(QStringLiteral("sess-%1:hostpw").arg(sessions).toLatin1(),
                                                                 QCryptographicHash::Md5).toHex();
            const bool ok = r.arguments.value(0).toString() == u"acme" && r.arguments.value(1).toString() == u"boss"
                && r.arguments.value(2).toString().toLatin1() == expected && r.arguments.value(3).toString() == u"host";
            return ScriptedAnswer::value(ok ? QStringLiteral("Success") : QStringLiteral("Failed"));
        });
        MeetingJoinForm form(meeting("open"), "Nuptavo", {"Ann", "", ""});
        form.open();
        QTRY_COMPARE(f.gateway.callsOf("authLevel").size(), 1);
        form.accountArrived(account());
        form.setHostBox(true);
        form.setHostUser("boss");
        form.setHostPassword(password);
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        QSignalSpy popups(&form, &MeetingJoinForm::popup);
        form.join();
        if (host) {
            // The hand-over comes only after two round trips to the gateway, so it has to be
            // waited for here, unlike in the joins without a login.
            QTRY_COMPARE(handed.size(), 1);
            QVERIFY(handed.first().first().value<MeetingJoinForm::JoinRequest>().host);
            return;
        }
        QTRY_COMPARE(popups.size(), 1);
        QCOMPARE(popups.first().first().toString(), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        // Both fields carry the same text as the popup, so the form does not say whether the user
        // name or the password was wrong.
        QCOMPARE(form.errorText(Field::HostUser), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        QCOMPARE(form.errorText(Field::HostPassword), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        form.join(); // a second try asks for a fresh session id
        QTRY_COMPARE(popups.size(), 2);
        QCOMPARE(f.gateway.callsOf("getSessionID").size(), 2);
        QCOMPARE(handed.size(), 0);
    }

    // When authLevel already answers "host", a ticked host box needs no user name or password. The
    // hand-over happens within the join call, so it is compared at once, and no session id is
    // requested.
    void hostFromAuthLevelSkipsTheLogin()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::setAMFEndpoint(f.gateway.address());
        f.gateway.script("meeting.Main", "authLevel", ScriptedAnswer::value(QStringLiteral("host")));
        MeetingJoinForm form(meeting("open"), "Nuptavo", {"Ann", "", ""});
        form.open();
        // The authLevel answer arrives asynchronously. Joining before it is handled would send the
        // form down the login path, with empty credentials.
        QTRY_VERIFY(form.host());
        form.accountArrived(account());
        form.setHostBox(true);
        QSignalSpy handed(&form, &MeetingJoinForm::handOver);
        form.join();
        QCOMPARE(handed.size(), 1);
        QVERIFY(handed.first().first().value<MeetingJoinForm::JoinRequest>().host);
        QVERIFY(f.gateway.callsOf("getSessionID").isEmpty());
    }

    // Licence text that is only a fragment is wrapped in a body element, while a text that is
    // already a full document is passed on unchanged, so it does not end up with two bodies. The
    // second account record replaces the licence of the first.
    void licenceWrapping()
    {
        MeetingJoinForm form(meeting("open"), "Tellarion", {"Ann", "", ""});
        form.open();
        form.accountArrived(account(false, "Plain <b>terms</b>"));
        QCOMPARE(form.licenceHtml(), QStringLiteral("<body>Plain <b>terms</b></body>"));
        form.accountArrived(account(false, "<html><body>Own</body></html>"));
        QCOMPARE(form.licenceHtml(), QStringLiteral("<html><body>Own</body></html>"));
    }
};

// Supplies main with an application object and event loop, which the retrying checks and the
// gateway traffic depend on. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestMeetingJoinForm)
#include "tst_MeetingJoinForm.moc"
