// The dashboard login panel against the credential fixture over HTTPS on
// loopback, on virtual time: the held login (letter case counts), the wait
// answer and its timed retry (dropped by Back), an answer the panel does not
// know, the expired and the reset password, the recovery mail and Back.
#include "../shell/ShellFixture.h"
#include "CredentialFixture.h"
#include "TestCertificate.h"
#include "clock/Clock.h"
#include "exhibits/ExhibitLogin.h"
#include "remoting/RemotingClient.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/BusyIndicator.h"

#include <QLineEdit>
#include <QPushButton>

using amf::Value;

namespace {
// Lower case throughout, so the held-login table needs to change just one letter to make a
// mismatch.
const QString kEmail = QStringLiteral("ann@example.com");

// One panel with its shell and a TLS gateway on loopback, built anew for each test that needs it.
// The order of the members matters: clock and dashboard are declared first and so are destroyed
// last, after the fixture, shell and panel that were built on top of them.
struct LoginRig {
    clk::VirtualClock clock;
    testgateway::TestGateway dashboard;
    std::unique_ptr<testgateway::CredentialFixture> credentials;
    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<ExhibitLogin> login;
    QStringList events;
    // True once the certificate exists and the gateway listens with it. A constructor cannot fail
    // a test, so each test that builds a rig checks this before anything else.
    bool up = false;

    LoginRig()
    {
        // Installed ahead of the shell and the panel, so that what they schedule through the clock
        // counts virtual time from the start.
        clk::Clock::install(&clock);
        // Static, so the certificate is made for the first rig and reused by the later ones in
        // this process.
        static const auto cert = testcert::TestCertificate::make();
        up = cert && dashboard.listenTls(*cert).ok();
        remoting::RemotingClient::shared().setExtraCaCertificates({cert->authority});
        // The map is shared by the whole process, so entries left by other code go first. Then the
        // dashboard's public name is led to the loopback gateway, and the panel can keep using the
        // name it knows.
        HostMap::shared().clear();
        HostMap::shared().add(QStringLiteral("dashboard.tellarion.com"), dashboard.domain());
        credentials = std::make_unique<testgateway::CredentialFixture>(dashboard);
        credentials->addAccount(kEmail, {QStringLiteral("secret"), false, {}, {}});
        shell = std::make_unique<ShellFixture>();
        login = std::make_unique<ExhibitLogin>();
        // Both outcomes land in one list in order of arrival. A test can check that an event came
        // and, just as well, that none did.
        for (const QString &type : {ExhibitLoginEvent::LOGGED_IN, ExhibitLoginEvent::CANCEL})
            login->addEventListener(type, login.get(), [this](const ExhibitLoginEvent &e) { events << e.type(); });
        // isVisible() is true only under a shown parent, so without this the visibility checks on
        // the panel's groups would all read false.
        login->show();
    }
    ~LoginRig()
    {
        // The panel goes before the shell it was made after, both while the virtual clock and the
        // host map are still in place.
        login.reset();
        shell.reset();
        HostMap::shared().clear();
        // The clock is a member of this rig and dies right after this body, so the global pointer
        // to it has to be dropped here or the next user would follow a dangling one.
        clk::Clock::install(nullptr);
    }
    // Counts what reached the gateway, which is how the tests prove that a retry or an update was
    // not sent.
    int calls(const QString &method) const { return int(dashboard.callsOf(method).size()); }
    // Real time for the loopback answers, virtual time standing still.
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }
    // A fixed stretch of real time with the event loop running. It serves where there is no
    // condition to wait for, mostly before checking that no further call came.
    void settle() { QTest::qWait(150); }
    // Goes through the panel's own fields and button handler. It returns with the call still under
    // way, so the caller has to wait for the answer.
    void typeAndLogin(const QString &email, const QString &password)
    {
        login->email_txt->setText(email);
        login->MFPassword_ti->setText(password);
        login->pressLogin();
    }
    // The session the panel's calls carry.
    QString session() const { return dashboard.calls().isEmpty() ? QString() : dashboard.calls().last().session; }
};
} // namespace

// The tests with a rig share one course: act on the panel, let real time bring the loopback
// answer, then compare the widgets, the recorded events and the calls counted at the gateway.
// Virtual time moves only where a test advances it.
class TestExhibitLogin : public QObject {
    Q_OBJECT
private slots:
    void waitSeconds_data();
    void waitSeconds();
    void heldLoginMustMatchExactly_data();
    void heldLoginMustMatchExactly();
    void waitAnswerRetriesAfterItsTime();
    void backDropsAPendingRetry();
    void invalidAndUnknownAnswersGiveTheButtonBack();
    void expiredPasswordChange();
    void resetWithoutLoginIsRefused();
    void recoveryMailAndBack();
};

// A text that opens like a wait answer counts as one even when no number follows, and then means 0
// seconds. 99999999 is held at 86400, one day. Any other error gives no value.
void TestExhibitLogin::waitSeconds_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("seconds"); // -1: no wait answer
    QTest::addRow("thirty") << "Error. Please wait 30 seconds" << 30;
    QTest::addRow("zero") << "Error. Please wait 0 seconds" << 0;
    QTest::addRow("no number") << "Error. Please wait a little" << 0;
    QTest::addRow("nothing after") << "Error. Please wait " << 0;
    QTest::addRow("bounded") << "Error. Please wait 99999999 seconds" << 86400;
    QTest::addRow("other error") << "Error. Invalid Login" << -1;
}

void TestExhibitLogin::waitSeconds()
{
    QFETCH(QString, answer);
    QFETCH(int, seconds);
    const auto got = ExhibitLogin::waitSeconds(answer);
    // The empty optional becomes -1, which keeps "no wait answer" apart from a wait of 0 seconds.
    QCOMPARE(got ? int(*got) : -1, seconds);
}

// With nobody logged in the panel can itself put "noauth" in the mail field, as
// resetWithoutLoginIsRefused sees. The last row makes sure that typing this word does not pass for
// a held login.
void TestExhibitLogin::heldLoginMustMatchExactly_data()
{
    QTest::addColumn<QString>("held"); // "" none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    QTest::addRow("same") << kEmail << kEmail << true;
    QTest::addRow("letter case differs") << QStringLiteral("Ann@example.com") << kEmail << false;
    QTest::addRow("none held") << QString() << kEmail << false;
    QTest::addRow("noauth typed") << QString() << QStringLiteral("noauth") << false;
}

void TestExhibitLogin::heldLoginMustMatchExactly()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    LoginRig rig;
    QVERIFY(rig.up);
    rig.login->email_txt->setText(typed);
    if (!held.isEmpty()) {
        // The session is made on the first call; log that session in.
        rig.login->startLogin();
        // session() reads the last call seen by the gateway, so that call has to arrive before
        // there is a session to log in.
        QVERIFY(rig.waitFor([&] { return rig.calls(QStringLiteral("getCredMgrStatus")) == 1; }));
        rig.credentials->logInSession(rig.session(), held);
        // Lets the first startLogin finish with its own answer, so that it cannot be mistaken for
        // the result of the second one below.
        rig.settle();
    }
    rig.login->startLogin();
    // Ends on either outcome: an event for a held login, or the busy indicator gone when the form
    // is shown instead.
    QVERIFY(rig.waitFor([&] { return !rig.login->bi_Busy->isVisible() || !rig.events.isEmpty(); }));
    QCOMPARE(rig.events.contains(ExhibitLoginEvent::LOGGED_IN), loggedIn);
    QCOMPARE(rig.login->MyFilesLogin_vg->isVisible(), !loggedIn);
    if (loggedIn)
        QCOMPARE(rig.login->s_EmailAddress, kEmail);
}

void TestExhibitLogin::waitAnswerRetriesAfterItsTime()
{
    LoginRig rig;
    QVERIFY(rig.up);
    // Makes the fixture answer one login with a 30 second wait; the call after that is judged
    // normally.
    rig.credentials->waitFor(1, 30);
    rig.typeAndLogin(kEmail, QStringLiteral("secret"));
    QVERIFY(!rig.login->MFLLogin_btn->isEnabled());
    // The retry is timed from the moment the wait answer arrives. Advancing the clock before this
    // holds would use up time that the retry never sees.
    QVERIFY(rig.waitFor([&] { return rig.login->retryPending(); }));
    // 29990 ms is 10 ms short of the 30 seconds. Settling here gives a retry that fired too early
    // the time to reach the gateway and be counted; the later 10 ms then complete the 30000.
    rig.clock.advance(29990);
    rig.settle();
    QCOMPARE(rig.calls(QStringLiteral("validateCredMgr")), 1);
    QVERIFY(!rig.login->MFLLogin_btn->isEnabled());
    rig.clock.advance(10);
    QVERIFY(rig.waitFor([&] { return rig.events.contains(ExhibitLoginEvent::LOGGED_IN); }));
    const auto again = rig.dashboard.callsOf(QStringLiteral("validateCredMgr"));
    QCOMPARE(again.size(), 2);
    // Nothing is typed again, so the second call must repeat the mail address and password of the
    // first, in the same argument places.
    QCOMPARE(again.last().request.arguments.value(0).toString(), kEmail);
    QCOMPARE(again.last().request.arguments.value(1).toString(), QStringLiteral("secret"));
    QVERIFY(rig.login->MFLLogin_btn->isEnabled());
}

void TestExhibitLogin::backDropsAPendingRetry()
{
    LoginRig rig;
    QVERIFY(rig.up);
    rig.credentials->waitFor(1, 30);
    rig.typeAndLogin(kEmail, QStringLiteral("secret"));
    QVERIFY(rig.waitFor([&] { return rig.login->retryPending(); }));
    rig.login->pressBack();
    QCOMPARE(rig.events, QStringList{ExhibitLoginEvent::CANCEL});
    // 31000 ms is past the 30 seconds, so a timer that survived Back would fire now and show up as
    // a second call after settling.
    rig.clock.advance(31000);
    rig.settle();
    QCOMPARE(rig.calls(QStringLiteral("validateCredMgr")), 1);
    QVERIFY(rig.login->MFLLogin_btn->isEnabled());
}

void TestExhibitLogin::invalidAndUnknownAnswersGiveTheButtonBack()
{
    LoginRig rig;
    QVERIFY(rig.up);
    rig.typeAndLogin(kEmail, QStringLiteral("wrong"));
    QVERIFY(rig.waitFor([&] { return rig.login->MFLLogin_btn->isEnabled(); }));
    // The error on the field and the line in the status group are worded differently, so both are
    // checked.
    QCOMPARE(ExhibitLogin::errorOf(rig.login->MFPassword_ti), QStringLiteral("Invalid Password."));
    QCOMPARE(ExhibitLogin::lines(rig.login->MFLoginStatus_vg), QStringList{QStringLiteral("Invalid Password. Please try again.")});
    // An answer the panel does not know, and a fault: never locked up.
    rig.dashboard.script(QStringLiteral("meeting.CredentialMgr"), QStringLiteral("validateCredMgr"),
                         testgateway::ScriptedAnswer::value(Value(QStringLiteral("Maintenance"))));
    rig.login->pressLogin();
    QVERIFY(!rig.login->MFLLogin_btn->isEnabled());
    rig.login->pressLogin(); // a press while under way starts nothing
    QVERIFY(rig.waitFor([&] { return rig.login->MFLLogin_btn->isEnabled(); }));
    // One call for the wrong password and one for the first press above. The ignored press would
    // have made it three.
    QCOMPARE(rig.calls(QStringLiteral("validateCredMgr")), 2);
    rig.dashboard.script(QStringLiteral("meeting.CredentialMgr"), QStringLiteral("validateCredMgr"),
                         testgateway::ScriptedAnswer::runtimeFault(QStringLiteral("database down")));
    rig.login->pressLogin();
    QVERIFY(rig.waitFor([&] { return rig.login->MFLLogin_btn->isEnabled(); }));
    // None of the three answers may log in or close the panel.
    QVERIFY(rig.events.isEmpty());
}

void TestExhibitLogin::expiredPasswordChange()
{
    LoginRig rig;
    QVERIFY(rig.up);
    // Set beforehand, so the check near the end shows that a successful change clears it.
    rig.shell->app->b_PasswordReset = true;
    // The password typed next is correct; the expiry alone leads to the change form instead of a
    // login.
    rig.credentials->account(kEmail).expired = true;
    rig.typeAndLogin(kEmail, QStringLiteral("secret"));
    QVERIFY(rig.waitFor([&] { return rig.login->MyFilesTemp_vg->isVisible(); }));
    QVERIFY(!rig.login->MyFilesLogin_vg->isVisible());
    const QString tooShort = QStringLiteral("Your Password must be at least 4 characters in length");
    const QString differ = QStringLiteral("Both Password fields must match to continue");
    rig.login->NewPassword_ti->setText(QStringLiteral("abc"));
    rig.login->NewPasswordVerify_ti->setText(QStringLiteral("xyz")); // the length comes first
    rig.login->pressChange();
    QCOMPARE(ExhibitLogin::lines(rig.login->PasswordChangeStatus_vg), QStringList{tooShort});
    // Four characters just meet the minimum, and the second field still holds "xyz", so now the
    // mismatch is reported. The list holds that line alone: the earlier message was replaced, not
    // added to.
    rig.login->NewPassword_ti->setText(QStringLiteral("abcd"));
    rig.login->pressChange();
    QCOMPARE(ExhibitLogin::lines(rig.login->PasswordChangeStatus_vg), QStringList{differ});
    QCOMPARE(ExhibitLogin::errorOf(rig.login->NewPasswordVerify_ti), QStringLiteral("Invalid Password."));
    rig.login->NewPasswordVerify_ti->setText(QStringLiteral("abcd"));
    rig.login->pressChange();
    QVERIFY(!rig.login->PasswordChange_btn->isEnabled());
    QVERIFY(rig.waitFor([&] { return rig.events.contains(ExhibitLoginEvent::LOGGED_IN); }));
    // Read from the fixture's account, so the new password did reach the gateway and was not just
    // accepted by the panel.
    QCOMPARE(rig.credentials->account(kEmail).password, QStringLiteral("abcd"));
    QVERIFY(!rig.shell->app->b_PasswordReset);
    QCOMPARE(rig.calls(QStringLiteral("getCredMgrStatus")), 1); // asked again after the change
}

void TestExhibitLogin::resetWithoutLoginIsRefused()
{
    LoginRig rig;
    QVERIFY(rig.up);
    rig.login->resetPassword();
    QVERIFY(rig.waitFor([&] { return rig.login->MyFilesTemp_vg->isVisible(); }));
    QCOMPARE(rig.login->email_txt->text(), QStringLiteral("noauth"));
    // Both fields are valid and equal, so the return to the login form can only come from there
    // being no login. It happens at once, without waiting for an answer.
    rig.login->NewPassword_ti->setText(QStringLiteral("abcd"));
    rig.login->NewPasswordVerify_ti->setText(QStringLiteral("abcd"));
    rig.login->pressChange();
    QVERIFY(rig.login->MyFilesLogin_vg->isVisible());
    rig.settle();
    QCOMPARE(rig.calls(QStringLiteral("updateCredMgrPass")), 0);
}

void TestExhibitLogin::recoveryMailAndBack()
{
    LoginRig rig;
    QVERIFY(rig.up);
    rig.login->showForm();
    // "Forgot Password" reuses the login form: the password row is hidden and the same button now
    // sends the mail, which is why pressLogin() is called for it below.
    rig.login->pressForgot();
    QCOMPARE(rig.login->MFLLogin_btn->text(), QStringLiteral("Send"));
    QVERIFY(!rig.login->MFPassword_hg->isVisible());
    rig.login->email_txt->setText(kEmail);
    rig.login->pressLogin();
    QVERIFY(rig.waitFor([&] { return rig.credentials->resetMails() == QStringList{kEmail}; }));
    const auto sent = rig.dashboard.callsOf(QStringLiteral("sendResetToken")).last().request.arguments;
    QCOMPARE(sent.value(1).toString(), QStringLiteral("vorna"));
    // The public name, not the loopback one it is mapped to: the host map changes where calls go,
    // not what they say.
    QCOMPARE(sent.value(2).toString(), QStringLiteral("dashboard.tellarion.com"));
    // Stays disabled after the mail is sent, and the first Back gives it back together with its
    // "Login" text.
    QVERIFY(!rig.login->MFLLogin_btn->isEnabled());
    rig.login->pressBack(); // the first Back leaves "Forgot Password" only
    QVERIFY(rig.events.isEmpty());
    QCOMPARE(rig.login->MFLLogin_btn->text(), QStringLiteral("Login"));
    QVERIFY(rig.login->MFLLogin_btn->isEnabled());
    rig.login->pressBack();
    QCOMPARE(rig.events, QStringList{ExhibitLoginEvent::CANCEL});
}

// The panel is made of widgets, which need a full application object and not just an event loop.
QTEST_MAIN(TestExhibitLogin)
#include "tst_ExhibitLogin.moc"
