// The standard meeting's join form as the user sees it, in the app over the
// loopback gateway (the gateway lookup, "getAccount", the registration check,
// the host login and the joiner's calls), driven through its widgets: the
// rows by the meeting's security, Enter keys, the marks, the licence text
// (nothing in it loads or runs, only https links open), the Register push to
// the registration e-mail step, the hand-over to the joiner, the form given back
// when the joiner stops short, and the width rule in screenshots.
#include "JoinRig.h"
#include "entry/LicenceBrowser.h"
#include "entry/MeetingJoin.h"
#include "entry/MeetingJoinForm.h"
#include "entry/Register.h"
#include "shell/ApplicationLink.h"
#include "shell/StandInScreen.h"
#include "shell/services/DateUtils.h"
#include "ui/BusyIndicator.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBrowser>

using entry::MeetingJoin;
using entry::MeetingJoinForm;
using testgateway::ScriptedAnswer;
using Field = MeetingJoinForm::Field;
// QtTest carries the values of addColumn and QFETCH by meta type, and
// stoppedJoinGivesTheFormBack_data has a ScriptedAnswer column.
Q_DECLARE_METATYPE(testgateway::ScriptedAnswer)

// Records what would have gone to the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of arrival, so a test can compare the whole list and catch an extra URL as
    // well as a missing one.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this handler by its name, "open", through the meta-object. It has to
    // stay a public slot taking one QUrl, or setUrlHandler has nothing to call.
    void open(const QUrl &url) { opened << url; }
};

namespace {
// One domain serves three purposes: it is in the meeting row, it is the host mapped to the
// loopback gateway, and it is the argument expected in getAccount.
const QString kDomain = QStringLiteral("acme.example");

// Builds the row a meeting lookup would return. Security "reg" also turns recording on, which is
// why rowsByMode expects the recording row in its "reg" cases. The skin path starts with a slash
// here and without one in accountRecord; both must give a well-formed URL under the domain.
amf::Value meetingRow(const QString &security, bool regPass = false)
{
    return amf::Value::record({{"Meet_ID", 101},
                               {"Meet_Name", "Weekly Review"},
                               {"Acc_Domain", kDomain},
                               {"security", security},
                               {"requireRegPass", regPass ? "1" : "0"},
                               {"AL_EnableRecording", security == u"reg" ? 1 : 0},
                               {"Meet_ScheduledDateTime", "2026-03-04 15:30:00"},
                               {"Skin_URL", "/skins/weekly/"}});
}

// Builds the getAccount answer. The default empty licence text leaves the licence row hidden. The
// two masks decide how the meeting's date is shown: "2026-03-04 15:30:00" becomes "03/04/2026 3:30
// PM".
amf::Value accountRecord(const QString &eula = {}, bool eulaCheck = false)
{
    return amf::Value::record({{"Acc_EnableLogin", "1"},
                               {"Acc_SkinRelativeURL", "skins/acme/"},
                               {"Acc_HomePage", "https://acme.example/home"},
                               {"Acc_GuestEULA", eula},
                               {"Acc_ShowEULACheck", eulaCheck ? 1 : 0},
                               {"Acc_DateMask", "MM/DD/YYYY"},
                               {"Acc_TimeMask", "L:NN A"},
                               {"Acc_MSClientToServer", 400}});
}

// Gives the method names in the order the gateway recorded them. Calls made while the form opens
// are included, so a test that compares a whole sequence first clears the record or cuts off its
// start.
QStringList methods(const testgateway::TestGateway &g)
{
    QStringList out;
    for (const auto &c : g.calls())
        out << c.request.method;
    return out;
}

// The app over the rig, the join form pushed over the first screen.
struct Form {
    JoinRig rig;
    // Read before the constructor body changes the name, so the destructor can put back the name
    // that was set before this test.
    QString appName = QCoreApplication::applicationName();

    // The application name selects the edition, with its captions and host row, so it is set
    // before a view is opened. The gateway is told to name itself as the account's endpoint, which
    // brings the later calls back to the same loopback server.
    explicit Form(const QString &applicationName = QStringLiteral("Tellarion"))
    {
        QCoreApplication::setApplicationName(applicationName);
        // With the zone fixed to UTC the expected time of the meeting does not depend on the
        // machine that runs the test.
        shell::DateUtils::setDeviceZone(QTimeZone::utc());
        rig.gateway.setEndpointAnswer(rig.gateway.address().toUtf8());
        HostMap::shared().add(kDomain, rig.gateway.domain()); // the lookup's "/getamf.php" on the gateway
        // A plain account without a licence. A test that needs another one scripts getAccount
        // again after constructing the Form and before open(), because opening the view starts the
        // lookup.
        rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::value(accountRecord()));
        rig.gateway.script("meeting.Main", "authLevel", ScriptedAnswer::value("guest"));
    }
    // The name and the zone are process-wide, so both are reset for the next test. The body runs
    // before the members are destroyed, so the rig is still whole at this point.
    ~Form()
    {
        QCoreApplication::setApplicationName(appName);
        shell::DateUtils::setDeviceZone(QTimeZone());
    }
    // Pushes the form and returns at once, before the account record has arrived. Join is still
    // disabled then, so a test calls ready() before it uses the form. The result is null if the
    // active view is not a MeetingJoin.
    MeetingJoin *open(const amf::Value &meeting, bool showBack = false)
    {
        rig.app->navigator()->pushView(QStringLiteral("MeetingJoin"), amf::Value::record({{"showBack", showBack}, {"meeting", meeting}}));
        return view();
    }
    // Looks up the active view on each call and gives null while another screen is in front. That
    // lets it serve as a wait condition, and it finds the new form after a return from Register.
    MeetingJoin *view() const { return qobject_cast<MeetingJoin *>(rig.app->navigator()->activeView()); }
    // Waits until the account record has arrived (Join enabled).
    bool ready() { return rig.runUntil([this] { return view() && view()->btn_Join->isEnabled(); }); }
    // Waits until no remote call is pending. It is true at once when nothing has been sent, so it
    // belongs after the action that sends the call.
    bool answered() { return rig.runUntil([this] { return AMFRemote::client().outstanding() == 0; }); }
    // Collects the text of each popup below the window, so a test can check that a message came up
    // exactly once.
    QStringList popupTexts() const
    {
        QStringList out;
        for (MessagePopup *p : rig.app->window()->findChildren<MessagePopup *>())
            out << p->lbl_Message->text();
        return out;
    }
    // An empty result means the field carries no mark: the text of a hidden label is ignored.
    // Visibility is taken relative to the view, so the result does not depend on whether the
    // window itself is shown.
    QString error(Field f) const { return view()->errorLabel(f)->isVisibleTo(view()) ? view()->errorLabel(f)->text() : QString(); }
};
} // namespace

// QtTest runs the private slots in their order here and repeats a test for each row of the slot
// with the same name and "_data". Tests that use the app build their own Form, so scripted answers
// and recorded calls are not carried from one to the next.
class TestMeetingJoin : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The navigator opens screens by name, so they must be registered
    // before the first Form pushes "MeetingJoin".
    void initTestCase()
    {
        entry::registerScreens();
        QVERIFY(ui::ViewRegistry::instance().contains(QStringLiteral("Register")));
    }

    void showsTheMeetingFromTheAccountsGateway()
    {
        Form f;
        // Stored before the form is opened, because the form fills its name field from this
        // setting.
        f.rig.app->o_userSettings.set(QStringLiteral("name"), QStringLiteral("Ann Lee"));
        MeetingJoin *v = f.open(meetingRow("open"), true);
        QVERIFY(v);
        QCOMPARE(v->title(), QStringLiteral("Join Meeting"));
        // The account record has not arrived yet, so joining must not be possible.
        QVERIFY(!v->btn_Join->isEnabled());
        QVERIFY(f.ready());
        // The gateway found serves the web service from now on.
        QCOMPARE(AMFRemote::AMFEndpoint(), f.rig.gateway.address());
        // Finding the gateway takes a single lookup; its answer is then used for getAccount, with
        // the domain as the one argument.
        QCOMPARE(f.rig.gateway.lookups(), 1);
        QVERIFY((f.rig.gateway.callsOf("getAccount").first().request.arguments == QList<amf::Value>{kDomain}));
        QCOMPARE(v->lbl_MeetingName->text(), QStringLiteral("Weekly Review"));
        QCOMPARE(v->lbl_Domain->text(), kDomain);
        QCOMPARE(v->lbl_Date->text(), QStringLiteral("03/04/2026 3:30 PM"));
        QVERIFY(v->dateRow->isVisibleTo(v) && v->domainRow->isVisibleTo(v));
        QCOMPARE(v->ti_Name->text(), QStringLiteral("Ann Lee"));
        QVERIFY(v->btn_Back->isVisible());
        JoinRig::App *app = f.rig.app.get();
        // Both skin paths come out absolute under the account's domain, whether the relative path
        // had a leading slash (the meeting's) or not (the account's).
        QCOMPARE(app->s_meetingSkinPath, QStringLiteral("http://acme.example/skins/weekly/"));
        QCOMPARE(app->s_domainSkinPath, QStringLiteral("http://acme.example/skins/acme/"));
        QCOMPARE(app->s_ExitURL, QStringLiteral("https://acme.example/home"));
        // Stands for the rest of the account record, which the application keeps for later use
        // beyond the fields shown on the form.
        QCOMPARE(app->o_accountSettings.get(u"Acc_MSClientToServer").toInt(), 400);
        QTest::mouseClick(v->btn_Back, Qt::LeftButton);
        QTRY_COMPARE(f.rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }

    void failedLookupShowsNothing()
    {
        Form f;
        f.rig.gateway.setEndpointAnswer("javascript:alert(1)"); // refused by the finder
        MeetingJoin *v = f.open(meetingRow("open"));
        // Once the lookup has been counted, a further wait gives a wrongly sent getAccount the
        // time to show up. Without it the check for no such call could pass too early.
        QVERIFY(f.rig.runUntil([&] { return f.rig.gateway.lookups() == 1; }));
        // A condition that is never true makes runUntil process events for the full timeout.
        f.rig.runUntil([] { return false; }, 200);
        QVERIFY(v->lbl_MeetingName->text().isEmpty());
        QVERIFY(!v->btn_Join->isEnabled());
        QVERIFY(f.rig.gateway.callsOf("getAccount").isEmpty());
    }

    void editionDefaultDomainAndJoinAtOnce()
    {
        // Another edition's captions, a build with a default domain, and the
        // application asking to join at once: the form joins by itself once
        // the account allows it, and the flag is used up.
        Form f(QStringLiteral("Vitarnex"));
        // These settings must be in place before open(), since the form reads them when it is
        // shown and when the account arrives. The name is needed too: with an empty one the join
        // would stop at the form's own check.
        f.rig.app->default_domain = kDomain;
        f.rig.app->autoJoinMeeting = true;
        f.rig.app->o_userSettings.set(QStringLiteral("name"), QStringLiteral("Pat"));
        // The answer is held back so that the form is still in its waiting state when the title is
        // checked. An immediate answer could end the join before that.
        f.rig.gateway.script("meeting.Guest", "getMeetingProperties",
                             ScriptedAnswer::value(amf::Value::record({{"Meet_EnableJoin", "0"}})).after(1000));
        MeetingJoin *v = f.open(meetingRow("open"));
        QCOMPARE(v->lbl_MeetingCaption->text(), QStringLiteral("Doctor's Office Code:"));
        QCOMPARE(v->lbl_NameCaption->text(), QStringLiteral("Patient Name:"));
        // The domain row is hidden because the build already has a default domain.
        QVERIFY(!v->domainRow->isVisibleTo(v));
        QVERIFY(f.rig.runUntil([&] { return !f.rig.gateway.callsOf("getMeetingProperties").isEmpty(); }));
        QCOMPARE(v->title(), QStringLiteral("please wait..."));
        QVERIFY(!f.rig.app->autoJoinMeeting);
        QVERIFY(!v->dateRow->isVisibleTo(v));
        QVERIFY(!v->hostRow->isVisibleTo(v));
    }

    // Each row gives the meeting's security, whether registration needs a password, and what must
    // then be shown. The caption differs by case: "Password:" is the meeting's own, "Your
    // Password:" the registrant's. It stays empty where the password row is hidden, and is not
    // compared there.
    void rowsByMode_data()
    {
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("regPass");
        QTest::addColumn<bool>("emailRow");
        QTest::addColumn<bool>("passwordRow");
        QTest::addColumn<QString>("passwordCaption");
        QTest::addColumn<bool>("registerShown");
        QTest::addColumn<bool>("recording");
        QTest::addRow("open") << "open" << false << false << false << "" << false << false;
        QTest::addRow("pass") << "pass" << false << false << true << "Password:" << false << false;
        QTest::addRow("reg") << "reg" << false << true << false << "" << true << true;
        QTest::addRow("reg with password") << "reg" << true << true << true << "Your Password:" << true << true;
    }
    void rowsByMode()
    {
        QFETCH(QString, security);
        QFETCH(bool, regPass);
        QFETCH(bool, emailRow);
        QFETCH(bool, passwordRow);
        QFETCH(QString, passwordCaption);
        QFETCH(bool, registerShown);
        QFETCH(bool, recording);
        Form f;
        MeetingJoin *v = f.open(meetingRow(security, regPass));
        QVERIFY(f.ready());
        QCOMPARE(v->emailRow->isVisibleTo(v), emailRow);
        QCOMPARE(v->passwordRow->isVisibleTo(v), passwordRow);
        if (passwordRow)
            QCOMPARE(v->lbl_PasswordCaption->text(), passwordCaption);
        QCOMPARE(v->btn_Register->isVisibleTo(v), registerShown);
        QCOMPARE(v->recordingRow->isVisibleTo(v), recording);
        // The default edition offers no host login, and the default account has no licence text,
        // so these rows stay hidden in all modes.
        QVERIFY(!v->hostRow->isVisibleTo(v));
        QVERIFY(!v->licenceRow->isVisibleTo(v));
        // Opened without an e-mail, a "reg" meeting marks the e-mail at once.
        QCOMPARE(f.error(Field::Email), emailRow ? QString::fromLatin1(MeetingJoinForm::kEmailTooShort) : QString());
    }

    void typedChecksAndEnter()
    {
        Form f;
        MeetingJoin *v = f.open(meetingRow("pass"));
        QVERIFY(f.ready());
        // Typing one letter and deleting it leaves the field empty but edited, which brings up the
        // "too short" mark. The joining check below replaces it with a different text.
        QTest::keyClicks(v->ti_Password, "s");
        QTest::keyClick(v->ti_Password, Qt::Key_Backspace);
        QCOMPARE(f.error(Field::Password), QString::fromLatin1(MeetingJoinForm::kPasswordTooShort));
        // Enter in the name field joins: the empty name and the untrusted
        // password are marked, the last marked field has the focus.
        v->ti_Name->setFocus();
        // Enter runs the same check as the Join button. Both fields are empty, so both are marked
        // and no call for the meeting's properties may go out.
        QTest::keyClick(v->ti_Name, Qt::Key_Return);
        QCOMPARE(f.error(Field::Name), QStringLiteral("Please enter your name."));
        QCOMPARE(f.error(Field::Password), QStringLiteral("Please enter the meeting's password."));
        QCOMPARE(QApplication::focusWidget(), v->ti_Password);
        QVERIFY(f.rig.gateway.callsOf("getMeetingProperties").isEmpty());
        QCOMPARE(v->title(), QStringLiteral("Join Meeting"));
        // Typing clears the password's mark; the name's stays until the next check.
        QTest::keyClicks(v->ti_Password, "pw");
        QCOMPARE(f.error(Field::Password), QString());
        QCOMPARE(f.error(Field::Name), QStringLiteral("Please enter your name."));
    }

    // Checks the registration as the e-mail is typed, for an unknown and a known address. Register
    // is enabled for the first and disabled for the second, since someone already registered has
    // no need of it.
    void registrationAndRegisterPush()
    {
        Form f;
        QList<QString> asked;
        // The answer depends on the second argument, the e-mail, so one handler serves both
        // addresses and the half-typed ones in between. The last check therefore looks for the
        // full address among those asked instead of comparing the whole list.
        f.rig.gateway.handle("meeting.Registration", "registrantAttend", [&asked](const remoting::RemotingRequest &r) {
            asked << r.arguments.value(1).toString();
            return ScriptedAnswer::value(r.arguments.value(1).toString() == u"ann@example.com" ? "Success. Record updated."
                                                                                              : "No registration record found.");
        });
        MeetingJoin *v = f.open(meetingRow("reg"));
        QVERIFY(f.ready());
        QTest::keyClicks(v->ti_Email, "bob@example.com");
        QVERIFY(f.answered());
        QCOMPARE(f.error(Field::Email), QStringLiteral("No registration record found."));
        QVERIFY(v->btn_Register->isEnabled());
        // Register opens the registration step with the meeting and the typed e-mail.
        QTest::mouseClick(v->btn_Register, Qt::LeftButton);
        QTRY_COMPARE(f.rig.app->navigator()->activeViewName(), QStringLiteral("Register"));
        auto *step = qobject_cast<entry::Register *>(f.rig.app->navigator()->activeView());
        QVERIFY(step);
        // The data passed with the push is checked as well as the filled field: the step needs the
        // meeting and the request for a back button, not just the e-mail.
        const amf::Value data = step->data();
        QVERIFY(data["showBack"].toBool());
        QCOMPARE(data["email"].toString(), QStringLiteral("bob@example.com"));
        QCOMPARE(data["meeting"]["Meet_ID"].toInt(), 101);
        QCOMPARE(step->ti_Email->text(), QStringLiteral("bob@example.com"));
        // Its back button returns to a fresh form.
        QCOMPARE(step->navigationContent().size(), 1);
        auto *back = qobject_cast<QPushButton *>(step->navigationContent().first());
        QVERIFY(back && back->isVisible());
        back->click();
        QTRY_VERIFY(f.view());
        // The form was built anew on the way back, so the old pointer must not be used any more.
        // The new form also has to wait for its own account record.
        v = f.view();
        QVERIFY(f.ready());
        // Cleared first, so that the typed address is the whole text whatever the new form was
        // filled with.
        v->ti_Email->clear();
        QTest::keyClicks(v->ti_Email, "ann@example.com");
        QVERIFY(f.answered());
        QCOMPARE(f.error(Field::Email), QString());
        QVERIFY(!v->btn_Register->isEnabled());
        QVERIFY(asked.contains(QStringLiteral("ann@example.com")));
    }

    // Follows a full join of a "reg" meeting: the form checks the registration, then hands over to
    // the joiner, which goes on to the media server. The test compares the calls, the events and
    // the active screen.
    void joinHandsOverToTheJoiner()
    {
        Form f;
        // A launch link with nothing but an e-mail. It is set before open() because the form takes
        // its e-mail from there.
        f.rig.app->o_AppLink = std::make_shared<ApplicationLink>(QString(), QString());
        f.rig.app->o_AppLink->setEmail(QStringLiteral("ann@example.com"));
        // Scripted before the form opens: the e-mail is filled in from the link, so it is checked
        // without any typing.
        f.rig.gateway.script("meeting.Registration", "registrantAttend", ScriptedAnswer::value("Success. Record updated."));
        f.rig.gateway.script("meeting.Main", "getSessionID", ScriptedAnswer::value("sess-7"));
        amf::Value properties = testgateway::DepositionFixtures::properties(f.rig.meetings.first());
        properties.set(QStringLiteral("Meet_EnableDepo"), 0);
        f.rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(properties));
        QStringList heard;
        QObject listener;
        for (const char *type : {ApplicationEvent::AUTOJOIN_STARTED, ApplicationEvent::FMS_ENDPOINT_CREATED})
            f.rig.app->addEventListener(QString::fromLatin1(type), &listener, [&heard](const ApplicationEvent &e) { heard << e.type(); });
        MeetingJoin *v = f.open(meetingRow("reg"));
        QCOMPARE(v->ti_Email->text(), QStringLiteral("ann@example.com")); // the link's e-mail
        QVERIFY(f.ready());
        QVERIFY(f.answered());
        QVERIFY(!v->btn_Register->isEnabled()); // registration confirmed
        QTest::keyClicks(v->ti_Name, "Ann Lee");
        // Drops the calls made while opening, among them the form's own registration check. The
        // sequence compared below then holds the calls of the join alone, including the joiner's
        // second look at the registration.
        f.rig.gateway.clearCalls();
        QTest::mouseClick(v->btn_Join, Qt::LeftButton);
        QCOMPARE(v->title(), QStringLiteral("please wait..."));
        QVERIFY(v->busy->isVisibleTo(v));
        QVERIFY(!v->joinRow->isEnabled());
        // The form is already joining, so Enter must do nothing. A second join would show up as
        // repeated calls in the exact sequence below.
        QTest::keyClick(v->ti_Name, Qt::Key_Return); // a second join: nothing
        // Joining stores the name as typed, which is where a later form takes it from.
        QCOMPARE(f.rig.app->o_userSettings.get(u"name").toString(), QStringLiteral("Ann Lee"));
        QVERIFY(f.rig.runUntil([&] { return heard.contains(QStringLiteral("FMSEndpointCreated")); }));
        QCOMPARE(methods(f.rig.gateway), (QStringList{"registrantAttend", "getSessionID", "getMeetingProperties"}));
        QVERIFY((f.rig.gateway.calls().first().request.arguments
                 == QList<amf::Value>{101, QStringLiteral("ann@example.com"), QString()}));
        // Both events come once and in this order: the start of the join before the media server's
        // endpoint.
        QCOMPARE(heard, (QStringList{"AutojoinStarted", "FMSEndpointCreated"}));
        QCOMPARE(f.rig.app->navigator()->activeViewName(), QStringLiteral("MeetingAutoJoin"));
        QVERIFY(f.rig.app->o_MediaServer);
        QVERIFY(f.rig.runUntil([&] { return f.rig.mediaEvents.contains(QStringLiteral("connect")); }));
    }

    void reachedFromALaunchLink()
    {
        // A link with a meeting id: after its wait the lookup searches the
        // data server (the rig's HTTPS gateway), finds one meeting and opens
        // the form with the link's e-mail, checked on the account's gateway.
        Form f;
        // The data server's host name is sent to the rig's second gateway. This must be done
        // before the link is handled, or the search would go to the real host.
        HostMap::shared().add(QUrl(f.rig.app->s_dataServer()).host(), f.rig.dashboard.domain());
        f.rig.dashboard.script("meeting.Main", "appFindMeetingsByDomain",
                               ScriptedAnswer::value(amf::Value::list({meetingRow("reg")})));
        f.rig.gateway.script("meeting.Registration", "registrantAttend", ScriptedAnswer::value("Success. Record updated."));
        // The e-mail is encoded twice: "%2540" decodes to "%40" and that to "@". The id carries
        // the prefix "m-", which is dropped, so the search below is made with "101".
        f.rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/meeting/id=m-101&email=ann%2540example.com"));
        QVERIFY(f.rig.runUntil([&] { return f.view() != nullptr; }));
        QVERIFY(f.ready());
        QVERIFY(f.answered());
        MeetingJoin *v = f.view();
        QCOMPARE(v->lbl_MeetingName->text(), QStringLiteral("Weekly Review"));
        QCOMPARE(v->ti_Email->text(), QStringLiteral("ann@example.com"));
        // The form was not opened from another screen of the app, so it offers no way back.
        QVERIFY(!v->btn_Back->isVisible());
        QVERIFY(v->navigationContent().isEmpty());
        QVERIFY(!v->btn_Register->isEnabled()); // confirmed by the account's gateway
        QVERIFY((f.rig.dashboard.callsOf("appFindMeetingsByDomain").first().request.arguments
                 == QList<amf::Value>{kDomain, QStringLiteral("101")}));
        // The data server is used for the search alone; the registration check goes to the
        // account's gateway.
        QVERIFY(f.rig.dashboard.callsOf("registrantAttend").isEmpty());
    }

    // An answer the joiner does not know and a fault must end alike: the text is shown to the user
    // and the form is usable again. For the fault that text is the second argument.
    void stoppedJoinGivesTheFormBack_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::addRow("unknown registration answer") << ScriptedAnswer::value("Database busy.") << "Database busy.";
        QTest::addRow("fault") << ScriptedAnswer::faultOf("E", "Registration is down", "x") << "Registration is down";
    }
    void stoppedJoinGivesTheFormBack()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, text);
        Form f;
        MeetingJoin *v = f.open(meetingRow("open"));
        QVERIFY(f.ready());
        // An open meeting: the e-mail row is hidden, but a typed-in address
        // still goes to the joiner, which checks it.
        v->ti_Email->setText(QStringLiteral("ann@example.com"));
        QTest::keyClicks(v->ti_Name, "Ann");
        // The answer is scripted after ready(), when the form is already open, so it is the one
        // the joiner receives for this e-mail.
        f.rig.gateway.script("meeting.Registration", "registrantAttend", answer);
        QTest::keyClick(v->ti_Name, Qt::Key_Return);
        QCOMPARE(v->title(), QStringLiteral("please wait..."));
        // Join being enabled again is the sign that the form was given back; the title, the busy
        // mark and the popup are checked after that.
        QVERIFY(f.rig.runUntil([&] { return v->btn_Join->isEnabled(); }));
        QCOMPARE(v->title(), QStringLiteral("Join Meeting"));
        QVERIFY(!v->busy->isVisibleTo(v));
        // The message must come up once, not once from the joiner and again from the form. On
        // failure all popup texts are printed, joined by "|".
        QVERIFY2(f.popupTexts().filter(text).size() == 1, qPrintable(f.popupTexts().join(u'|')));
        QCOMPARE(f.rig.app->navigator()->activeViewName(), QStringLiteral("MeetingJoin"));
        QVERIFY(f.rig.gateway.callsOf("getMeetingProperties").isEmpty());
    }

    void licenceDepth_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("shown");
        // Puts the word "Terms" inside n tables, one within the other, all of them closed.
        const auto tables = [](int n) {
            return QStringLiteral("<table><tr><td>").repeated(n) + QStringLiteral("Terms")
                   + QStringLiteral("</td></tr></table>").repeated(n);
        };
        QTest::addRow("3000 nested tables are refused") << tables(3000) << false;
        QTest::addRow("four nested tables are shown") << tables(4) << true;
        QTest::addRow("five nested tables are refused (their layout doubles per level)") << tables(5) << false;
        // The lists are left unclosed on purpose: their depth has to be counted from the opening
        // tags alone.
        QTest::addRow("8000 nested lists are refused")
            << QStringLiteral("<ul>").repeated(8000) + QStringLiteral("Terms") << false;
        // A paragraph closes the one before it, so these 5000 are siblings and not 5000 levels. At
        // 29 characters each they make 145000, which stays within the size limit as well.
        QTest::addRow("a long licence of unclosed paragraphs is shown")
            << QStringLiteral("<p>Terms of use, a paragraph.").repeated(5000) << true;
        // Six characters 50000 times make 300000. In a QString's UTF-16 that is 600000 bytes, past
        // 512 KB (524288), although the same text would be just 300000 bytes in UTF-8.
        QTest::addRow("a licence past 512 KB is refused") << QStringLiteral("Terms ").repeated(50000) << false;
    }

    // A licence nested past the limit is not laid out (3000 nested tables
    // crashed the layout); the form stands, with its box to tick.
    void licenceDepth()
    {
        QFETCH(QString, html);
        QFETCH(bool, shown);
        Form f;
        f.rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::value(accountRecord(html, true)));
        MeetingJoin *v = f.open(meetingRow("open"));
        QVERIFY(f.ready());
        QVERIFY(v->licenceRow->isVisibleTo(v) && v->cb_Licence->isVisibleTo(v));
        entry::LicenceBrowser *browser = v->tb_Licence;
        // A refused licence is replaced as a whole by the fixed text, so the two checks must
        // agree: either the licence is shown or exactly that text is.
        QCOMPARE(!browser->refused(), shown);
        QCOMPARE(browser->toPlainText() == QLatin1String(entry::LicenceBrowser::kRefusedText), !shown);
        if (shown)
            QVERIFY(browser->toPlainText().contains(u"Terms"));
        // Setting a width and asking for the size forces a full layout. A document too deep to lay
        // out would fail here and not later on the screen.
        browser->document()->setTextWidth(400);
        QVERIFY(browser->document()->size().height() > 0);
    }

    // Shows a licence full of active content and proves three things: nothing is loaded, no script
    // text appears, and of its four links just the https one reaches the desktop.
    void licenceIsShownInert()
    {
        QTcpServer remote; // where the licence's remote pieces point
        QVERIFY(remote.listen(QHostAddress::LocalHost));
        QTemporaryDir pictures;
        // The picture is 300 pixels high so that the document's height tells whether it was
        // loaded: above 300 with it, below 200 without.
        QImage big(300, 300, QImage::Format_RGB32);
        big.fill(Qt::red);
        const QString picture = pictures.filePath(QStringLiteral("seal.png"));
        QVERIFY(big.save(picture));
        const QString local = QUrl::fromLocalFile(picture).toString();
        const QString remoteBase = QStringLiteral("http://127.0.0.1:%1").arg(remote.serverPort());
        // Both values go into one arg() call, which fills %1 and %2 in a single pass. With two
        // chained calls, a percent sign in the file's URL could be taken for a placeholder.
        const QString licence = QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"%2/style.css\"><script>document.write('SCRIPT RAN')</script></head>"
            "<body><p>Terms of use.</p>"
            "<p><img src=\"%1\"><img src=\"%2/track.png\"><img src=\"seal.png\"></p>"
            "<p style=\"background-image: url(%1)\"><a href=\"javascript:alert(1)\">Script link</a> "
            "<a href=\"%2/plain\">Plain link</a> <a href=\"%1\">File link</a> "
            "<a href=\"https://127.0.0.1/terms\">Secure link</a></p></body></html>")
                                    .arg(local, remoteBase);
        UrlRecorder recorder;
        // URL handlers are process-wide. All four schemes are caught, so a link that wrongly opens
        // is recorded and does not start a program on the machine.
        for (const char *scheme : {"https", "http", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
        // Declared after the recorder, so it runs before the recorder is destroyed, also when a
        // failed check leaves the test early.
        const auto unset = qScopeGuard([] {
            for (const char *scheme : {"https", "http", "file", "javascript"})
                QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        });

        Form f;
        f.rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::value(accountRecord(licence, true)));
        MeetingJoin *v = f.open(meetingRow("open"));
        QVERIFY(f.ready());
        QVERIFY(v->licenceRow->isVisibleTo(v) && v->cb_Licence->isVisibleTo(v));
        entry::LicenceBrowser *browser = v->tb_Licence;
        // Gives any loading that was started the time to reach the server before the checks.
        f.rig.runUntil([] { return false; }, 200);
        const QString shown = browser->toPlainText();
        QVERIFY(shown.contains(u"Terms of use."));
        QVERIFY(!shown.contains(u"SCRIPT RAN"));
        QVERIFY(!shown.contains(u"document.write"));
        // Pictures and the style sheet were asked for and refused; a plain
        // text browser given the same text shows the local picture.
        QVERIFY(browser->resourcesRefused() >= 3);
        // The counter-check: it loads the picture from the same text, so the low height measured
        // below is due to the licence browser and not to a broken picture or markup.
        QTextBrowser plain;
        plain.setHtml(licence);
        plain.document()->setTextWidth(400);
        QVERIFY(plain.document()->size().height() > 300);
        browser->document()->setTextWidth(400);
        QVERIFY(browser->document()->size().height() < 200);
        // Looks for a connection that has already arrived, then waits a little for a late one.
        QVERIFY(!remote.hasPendingConnections());
        QVERIFY(!remote.waitForNewConnection(100));

        // Only the https link opens, and only in the desktop's browser.
        QSignalSpy opened(browser, &entry::LicenceBrowser::linkOpened);
        for (const QString &link : {QStringLiteral("Script link"), QStringLiteral("Plain link"), QStringLiteral("File link"),
                                    QStringLiteral("Secure link")}) {
            const QTextCursor at = browser->document()->find(link);
            QVERIFY2(!at.isNull(), qPrintable(link));
            QTextCursor inside(browser->document());
            // Two characters into the link, so that the click lands on the link's text and not on
            // its edge.
            inside.setPosition(at.selectionStart() + 2);
            browser->setTextCursor(inside);
            // Must come before cursorRect(), which gives viewport coordinates: scrolling
            // afterwards would move the link away from the computed point.
            browser->ensureCursorVisible();
            const QPoint point = browser->cursorRect(inside).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
        }
        // Pointed at, a link loses its underline; pointed away, it gets it back.
        QTextCursor secure = browser->document()->find(QStringLiteral("Secure link"));
        QTextCursor inSecure(browser->document());
        // charFormat() describes the character before the cursor. At the very start of the link it
        // would give the format of the text in front of it, so the cursor is placed two characters
        // in.
        inSecure.setPosition(secure.selectionStart() + 2);
        QVERIFY(inSecure.charFormat().fontUnderline());
        QCOMPARE(inSecure.charFormat().foreground().color(), QColor(QString::fromLatin1(entry::LicenceBrowser::kLinkColour)));
        QTest::mouseMove(browser->viewport(), browser->cursorRect(inSecure).center());
        QTRY_COMPARE(browser->pointedLink(), QStringLiteral("https://127.0.0.1/terms"));
        QVERIFY(!inSecure.charFormat().fontUnderline());
        // The bottom right corner of the viewport, away from the links.
        QTest::mouseMove(browser->viewport(), QPoint(browser->viewport()->width() - 2, browser->viewport()->height() - 2));
        QTRY_VERIFY(browser->pointedLink().isEmpty());
        QVERIFY(inSecure.charFormat().fontUnderline());
        QCOMPARE(opened.size(), 4); // every click arrived
        // The signal came for all four links, yet one URL was recorded. The three others were
        // therefore clicked and turned down, not missed by the mouse.
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/terms"))}));
        QVERIFY(browser->source().isEmpty()); // the browser itself went nowhere

        // Shown, the licence box must be ticked before Join goes on.
        QTest::keyClicks(v->ti_Name, "Ann");
        QTest::mouseClick(v->btn_Join, Qt::LeftButton);
        QCOMPARE(f.error(Field::Licence), QString::fromLatin1(MeetingJoinForm::kLicenceRequired));
        QCOMPARE(v->title(), QStringLiteral("Join Meeting"));
        v->cb_Licence->click();
        // Scripted before the second click, since the ticked box now lets the join go on to this
        // call.
        f.rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(amf::Value::record({{"Meet_EnableJoin", "0"}})));
        QTest::mouseClick(v->btn_Join, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return !f.rig.gateway.callsOf("getMeetingProperties").isEmpty(); }));
    }

    // Logs in as host, first with a wrong and then with the right password, in the edition that
    // offers it. The password is sent as a digest made with the session id, so each attempt asks
    // for an id first.
    void hostLogin()
    {
        Form f(QStringLiteral("Nuptavo"));
        f.rig.gateway.script("meeting.Main", "getSessionID", ScriptedAnswer::value("sess-9"));
        QList<QByteArray> digests;
        // Plays the server: it works out the digest from the session id and the right password and
        // compares it with the third argument. The digests are kept so that the test can count the
        // attempts and check the last one.
        f.rig.gateway.handle("meeting.Main", "doLogin", [&digests](const remoting::RemotingRequest &r) {
            digests << r.arguments.value(2).toString().toLatin1();
            const bool ok = r.arguments.value(1).toString() == u"host"
                            && r.arguments.value(2).toString().toLatin1() == MeetingJoinForm::loginDigest("sess-9", "right");
            return ScriptedAnswer::value(ok ? "Success" : "Failure");
        });
        f.rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(amf::Value::record({{"Meet_EnableJoin", "0"}})));
        MeetingJoin *v = f.open(meetingRow("open"));
        QVERIFY(f.ready());
        QVERIFY(v->hostRow->isVisibleTo(v));
        QVERIFY(!v->hostFields->isVisibleTo(v));
        // Clicked near the left edge, because the check box can be wider than its box and text,
        // and a click in the empty part would not toggle it.
        QTest::mouseClick(v->cb_Host, Qt::LeftButton, {}, QPoint(8, v->cb_Host->height() / 2)); // on the box
        QVERIFY(v->hostFields->isVisibleTo(v));
        QTest::keyClicks(v->ti_Name, "Hal");
        QTest::keyClicks(v->ti_HostUser, "host");
        QTest::keyClick(v->ti_HostUser, Qt::Key_Return); // on to the password
        QCOMPARE(QApplication::focusWidget(), v->ti_HostPassword);
        QTest::keyClicks(v->ti_HostPassword, "wrong");
        QTest::keyClick(v->ti_HostPassword, Qt::Key_Return);
        // The handler runs before its answer reaches the form, so the attempt is awaited first and
        // then the end of the call.
        QVERIFY(f.rig.runUntil([&] { return digests.size() == 1; }));
        QVERIFY(f.answered());
        QCOMPARE(f.error(Field::HostUser), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        QCOMPARE(f.error(Field::HostPassword), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        QCOMPARE(f.rig.popupText(), QString::fromLatin1(MeetingJoinForm::kHostLoginFailed));
        QCOMPARE(v->ti_HostPassword->text(), QStringLiteral("wrong")); // the typed texts stay
        v->ti_HostPassword->clear();
        QTest::keyClicks(v->ti_HostPassword, "right");
        QTest::keyClick(v->ti_HostPassword, Qt::Key_Return);
        QVERIFY(f.rig.runUntil([&] { return !f.rig.gateway.callsOf("getMeetingProperties").isEmpty(); }));
        // Each login with a fresh session id; the joiner, as host, fetches it again.
        const QStringList called = methods(f.rig.gateway);
        QVERIFY(called.contains(QStringLiteral("authLevel")));
        // Cuts off the calls made while opening, such as getAccount and authLevel. What remains is
        // two pairs of session id and login, then the joiner's own two calls.
        QCOMPARE(called.mid(called.indexOf(QStringLiteral("getSessionID"))),
                 (QStringList{"getSessionID", "doLogin", "getSessionID", "doLogin", "getSessionID", "getMeetingProperties"}));
        QCOMPARE(digests.last(), MeetingJoinForm::loginDigest("sess-9", "right"));
    }

    // The columns are the form's height, the visible height, the field's top and the expected
    // scroll position. A field 1200 down goes to the middle of a 500 high view: 1200 + 40 / 2 -
    // 500 / 2 = 970. At 2100 it is past 3000 - 2 * 500 = 2000, so the form scrolls to its end,
    // 3000 - 500 = 2500.
    void scrollTarget_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("expected");
        QTest::addRow("all of it shows: stays") << 500 << 600 << 300 << 7;
        QTest::addRow("within the first height: top") << 3000 << 500 << 400 << 0;
        QTest::addRow("middle") << 3000 << 500 << 1200 << 970;
        QTest::addRow("within the last two heights: end") << 3000 << 500 << 2100 << 2500;
        // Here both rules apply: 450 is below the visible 500, and also within the last two
        // heights. The first wins, giving 0 instead of 900 - 500 = 400.
        QTest::addRow("short form: top wins over end") << 900 << 500 << 450 << 0;
    }
    void scrollTarget()
    {
        QFETCH(int, content);
        QFETCH(int, visible);
        QFETCH(int, top);
        QFETCH(int, expected);
        // The last two arguments are the field's height, 40, and the current position, 7, which
        // comes back unchanged when the whole form fits.
        QCOMPARE(MeetingJoin::scrollTarget(content, visible, top, 40, 7), expected);
    }

    void markedFieldScrollsIntoView()
    {
        Form f;
        // Low enough that the form does not fit and has to scroll.
        f.rig.app->window()->resize(800, 420);
        MeetingJoin *v = f.open(meetingRow("reg", true));
        QVERIFY(f.ready());
        QTest::keyClicks(v->ti_Name, "Ann");
        // Starts from the far end, so that the final position of 0 shows a real scroll and not a
        // bar that had not moved.
        v->scroller->verticalScrollBar()->setValue(v->scroller->verticalScrollBar()->maximum());
        v->ti_Name->setFocus();
        QTest::keyClick(v->ti_Name, Qt::Key_Return); // marks the e-mail, near the top
        QCOMPARE(QApplication::focusWidget(), v->ti_Email);
        QCOMPARE(v->scroller->verticalScrollBar()->value(), 0);
    }

    // The form's errors at the window's two shapes: each under its field,
    // whole and as wide as the field.
    void errorScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1280x800") << QSize(1280, 800);
        QTest::addRow("800x1280") << QSize(800, 1280);
    }
    void errorScreenshots()
    {
        QFETCH(QSize, size);
        Form f;
        // Resized before the form opens, so that it is laid out for this size from the start.
        f.rig.app->window()->resize(size);
        MeetingJoin *v = f.open(meetingRow("pass"));
        QVERIFY(f.ready());
        v->ti_Name->setFocus();
        QTest::keyClick(v->ti_Name, Qt::Key_Return);
        QCOMPARE(f.error(Field::Name), QStringLiteral("Please enter your name."));
        // Lets the layout settle after the error lines have appeared, before positions are
        // measured.
        f.rig.runUntil([] { return false; }, 100);
        for (auto [field, line] : {std::pair<QWidget *, Field>{v->ti_Name, Field::Name}, {v->ti_Password, Field::Password}}) {
            QLabel *said = v->errorLabel(line);
            QVERIFY(said && said->isVisible());
            // Both rectangles are brought into the view's coordinates, since a field and its error
            // label need not share a parent.
            const QRect fieldAt(field->mapTo(v, QPoint(0, 0)), field->size());
            const QRect saidAt(said->mapTo(v, QPoint(0, 0)), said->size());
            // QRect::bottom() is the last row inside the field. A field at 100 with height 40 ends
            // at 139, so a label directly below it, at 140, passes.
            QVERIFY2(saidAt.top() >= fieldAt.bottom() && saidAt.left() == fieldAt.left(), qPrintable(said->text()));
            // The label must be as high as its text needs at this width, or a wrapped message
            // would be cut off.
            QVERIFY(said->height() >= said->heightForWidth(said->width()));
        }
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        // The size is part of the file name, so the rows do not overwrite each other's pictures.
        QVERIFY(f.rig.app->window()->grab().save(
            QStringLiteral(TELL_BINARY_DIR "/screenshots/meeting-join-errors-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    // The fields take the window's width less 20: 1260 of 1280 and 780 of 800. In the 2000 wide
    // window they stop at 1600 instead of 1980.
    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fieldWidth");
        QTest::addRow("1280x800") << QSize(1280, 800) << 1260;
        QTest::addRow("800x1280") << QSize(800, 1280) << 780;
        QTest::addRow("2000x900") << QSize(2000, 900) << 1600;
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(int, fieldWidth);
        // This edition, with a registration password, a licence and a back button, puts many of
        // the optional rows into one picture.
        Form f(QStringLiteral("Nuptavo"));
        f.rig.gateway.script("meeting.Guest", "getAccount",
                             ScriptedAnswer::value(accountRecord(
                                 QStringLiteral("<p>By joining you accept the <a href=\"https://acme.example/terms\">terms of use</a>."
                                                "</p>"),
                                 true)));
        f.rig.app->window()->resize(size);
        MeetingJoin *v = f.open(meetingRow("reg", true), true);
        QVERIFY(f.ready());
        QVERIFY(f.answered());
        QTest::mouseClick(v->cb_Host, Qt::LeftButton, {}, QPoint(8, v->cb_Host->height() / 2)); // on the box
        QTest::keyClicks(v->ti_Name, "Ann Lee");
        f.rig.runUntil([] { return false; }, 100);
        QCOMPARE(v->fieldWidth(), fieldWidth);
        // The column is the field plus its margin, but no wider than the view itself.
        QCOMPARE(v->column->width(), std::min(fieldWidth + MeetingJoin::kMargin, v->width()));
        QCOMPARE(v->ti_Name->width(), fieldWidth);
        const QImage shot = f.rig.app->window()->grab().toImage();
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        QVERIFY(shot.save(QStringLiteral(TELL_BINARY_DIR "/screenshots/meeting-join-%1x%2.png").arg(size.width()).arg(size.height())));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TestMeetingJoin)
#include "tst_MeetingJoin.moc"
