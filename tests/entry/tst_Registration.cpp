// Registration as the user meets it, in the app over loopback: the join form
// of a meeting that takes registrations, its Register button, the e-mail
// step's branches over the gateway's registration service, the form with the
// service's fields, its checks, the registration, the mailed receipt, the
// confirmation and "Join Meeting" through the meeting search back to the join
// form; paid meetings through the payment server's express checkout (the
// system browser's side recorded) and the checkout page in the web view.
#include "JoinRig.h"
#include "PaymentServer.h"
#include "RegistrationFixtures.h"
#include "StandardFixtures.h"
#include "entry/MeetingJoin.h"
#include "entry/Register.h"
#include "entry/RegisterStep2.h"
#include "shell/services/DateUtils.h"
#include "ui/WebView.h"
#include "ui/ActionBar.h"
#include "shell/ApplicationLink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>

using entry::MeetingJoin;
using entry::Register;
using entry::RegisterStep2;
using testgateway::RegisteredGuest;
using testgateway::RegistrationBook;
using testgateway::RegistrationMeeting;

// Records what would have gone to the desktop's browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    // In the order of opening; tests wait for the first entry as the sign that the hand-over took
    // place.
    QList<QUrl> opened;
public slots:
    // Called by its name through QDesktopServices::setUrlHandler, so it has to stay a slot named
    // "open" that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// A web view that asks for its page as a browser would (over the app's own
// HTTPS stack, trusting the test authority), so the checkout peer sees the
// address the form built.
class FetchingWebView : public ui::WebView {
public:
    // The host owns the widget as its parent and may delete it before this view goes. The QPointer
    // then turns null, and the delete in the destructor does nothing.
    explicit FetchingWebView(QWidget *host) : m_widget(new QWidget(host)) {}
    ~FetchingWebView() override { delete m_widget; }
    // Returns at once; the outcome comes later as loadFinished or loadError. url() already gives
    // the new address while the page is on its way.
    void load(const QUrl &url) override
    {
        m_url = url;
        // A child of the view, so closing the checkout in mid-load takes the fetch with it. Once
        // done it is released with deleteLater, because the handler runs inside the fetch's own
        // signal.
        auto *fetch = new entry::WebFetch(this);
        connect(fetch, &entry::WebFetch::done, this, [this, fetch] {
            fetch->deleteLater();
            if (fetch->ok())
                emit loadFinished(m_url);
            else
                emit loadError(fetch->error());
        });
        fetch->start("GET", url, {}, {}, 1 << 20);
    }
    QUrl url() const override { return m_url; }
    // The rectangle is kept apart from the widget, so viewport() can still answer after the host
    // has deleted the widget.
    void setViewport(const QRect &rect) override
    {
        m_rect = rect;
        if (m_widget)
            m_widget->setGeometry(rect);
    }
    QRect viewport() const override { return m_rect; }
    QWidget *widget() const override { return m_widget; }

private:
    QPointer<QWidget> m_widget;
    QUrl m_url;
    QRect m_rect;
};

namespace {
// The account's domain. HostMap leads it to the loopback gateway, and it appears again in the app
// link and in the checkout's return address.
const QString kDomain = QStringLiteral("acme.example");

// Listening without a port number makes the system pick a free one. The socket closes when the
// function returns, so a connection to that port finds nobody listening.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// Members are made in the order they are declared: payment comes before rig because making it
// writes the settings that the app in rig reads. They go in reverse, so the payment server
// outlives the app that talks to it.
struct Fixture {
    std::unique_ptr<testpeer::PaymentServer> payment;
    JoinRig rig;
    // Shared with the gateway's scripted answers: they write records and receipts into it, and the
    // tests read them back.
    std::shared_ptr<RegistrationBook> book = std::make_shared<RegistrationBook>();
    testgateway::StandardMeeting standard;
    BrowserRecorder browser;

    // adjust changes the default meeting before the gateway is scripted with it; without it the
    // meeting stays as RegistrationMeeting makes it. With paymentUp false the app is given a
    // payment address where nothing listens.
    explicit Fixture(const std::function<void(RegistrationMeeting &)> &adjust = {}, bool paymentUp = true)
        : payment(makePayment(paymentUp)), rig()
    {
        // A fixed offset without summer time, so the expected values hold all year: 18:30 UTC
        // shows as 1:30 PM, and the offset sent to the service is 300 minutes.
        shell::DateUtils::setDeviceZone(QTimeZone(-5 * 3600));
        standard.meetingId = 4243;
        standard.name = QStringLiteral("Annual members' meeting");
        standard.security = QStringLiteral("reg");
        testgateway::StandardAccount account;
        account.regReminder = true;
        rig.gateway.setEndpointAnswer(rig.gateway.address().toUtf8());
        // Two names, two peers: the account's own domain leads to the gateway and the data
        // server's name to the dashboard, which answers the meeting search.
        HostMap::shared().add(kDomain, rig.gateway.domain());
        HostMap::shared().add(QStringLiteral("data.tellarion.com"), rig.dashboard.domain());
        testgateway::StandardFixtures::scriptSearch(rig.dashboard, {standard});
        testgateway::StandardFixtures::scriptGateway(rig.gateway, account, {standard});
        // Takes its id and name from the standard meeting, so the search, the join form and the
        // registration service all speak of the same one.
        RegistrationMeeting m;
        m.meetingId = standard.meetingId;
        m.name = standard.name;
        if (adjust)
            adjust(m);
        book->meetings = {m};
        testgateway::RegistrationFixtures::scriptGateway(rig.gateway, book);
        // From here on every https address the app passes to the desktop lands in the recorder,
        // and no real browser opens.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    }
    ~Fixture()
    {
        // All of this is process-wide state that would otherwise reach the next test. The URL
        // handler has to go before the browser member it points to is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        ui::WebView::setFactory(nullptr);
        shell::DateUtils::setDeviceZone(QTimeZone());
        QSettings().remove(QStringLiteral("shell"));
    }
    // The payment settings are read when the app is made: written first.
    static std::unique_ptr<testpeer::PaymentServer> makePayment(bool up)
    {
        auto server = std::make_unique<testpeer::PaymentServer>();
        // The closed port is the starting value, replaced only once the server really listens.
        // With up false the server is never asked to listen, yet it is still returned, so payment
        // is never null.
        QString base = QStringLiteral("https://127.0.0.1:%1").arg(closedPort());
        if (up && server->listen(JoinRig::tlsCertificate()).ok())
            base = server->address();
        QSettings().setValue(QStringLiteral("shell/paymentServer"), base);
        QSettings().setValue(QStringLiteral("shell/checkoutServer"), base + QStringLiteral("/cgi-bin/webscr"));
        return server;
    }

    ui::View *active() const { return rig.app->navigator()->activeView(); }
    // Null while a different kind of screen is on top, which is why the waits test it before
    // calling anything on it.
    template <class T> T *screen() const { return qobject_cast<T *>(active()); }
    // Closed popups still hang under the window as children, so only the open ones are counted.
    QStringList popupTexts() const
    {
        QStringList out;
        for (MessagePopup *p : rig.app->window()->findChildren<MessagePopup *>())
            if (p->isOpen())
                out << p->lbl_Message->text();
        return out;
    }
    int callsOf(const char *method) const { return rig.gateway.callsOf(QString::fromLatin1(method)).size(); }

    // The join form of the meeting, the e-mail typed, then Register.
    Register *openEmailStep(const QString &email)
    {
        rig.app->navigator()->pushView(QStringLiteral("MeetingJoin"),
                                       amf::Value::record({{"showBack", false},
                                                           {"meeting", testgateway::StandardFixtures::listing(standard)}}));
        auto *join = screen<MeetingJoin>();
        // The null check comes first because the lambda uses join without checking it again.
        if (!join || !rig.runUntil([join] { return join->btn_Register->isVisible(); })) {
            // The helpers warn and return null instead of using QVERIFY, which returns without a
            // value and so does not compile here. The calling test checks the pointer.
            qWarning() << "no Register button" << (join ? join->btn_Register->isVisible() : false) << rig.gateway.calls().size() << popupTexts();
            return nullptr;
        }
        // The account's gateway found and the address checked there first.
        if (!rig.runUntil([this] { return !rig.gateway.callsOf(QStringLiteral("getAccount")).isEmpty(); }))
            return nullptr;
        // Real key events, so the form reacts to each letter as it would to a user's typing.
        QTest::keyClicks(join->ti_Email, email);
        // An enabled button alone is not enough: the attendance check must have been sent and no
        // call may still be open, so that no late answer changes the form under the click.
        if (!rig.runUntil([this, join] {
                return join->btn_Register->isEnabled() && !rig.gateway.callsOf(QStringLiteral("registrantAttend")).isEmpty()
                       && AMFRemote::client().outstanding() == 0;
            })) {
            qWarning() << "Register disabled";
            return nullptr;
        }
        QTest::mouseClick(join->btn_Register, Qt::LeftButton);
        // The step makes its own calls when it opens, so being on screen is not yet being ready
        // for input.
        if (!rig.runUntil([this] { return screen<Register>() && !screen<Register>()->isLoading(); })) {
            qWarning() << "step not ready" << rig.app->navigator()->activeViewName() << AMFRemote::AMFEndpoint() << rig.gateway.calls().size() << rig.gateway.address() << rig.gateway.lookups() << HostMap::shared().mapDomain(kDomain) << rig.web.requests();
            for (const auto &c : rig.gateway.calls()) qWarning() << c.request.method;
            return nullptr;
        }
        return screen<Register>();
    }
    RegisterStep2 *openForm(const QString &email)
    {
        // The address typed in the join form is carried into the step, so the step can be
        // submitted without typing again.
        Register *step = openEmailStep(email);
        if (!step)
            return nullptr;
        QTest::mouseClick(step->btn_Submit, Qt::LeftButton);
        if (!rig.runUntil([this] { return screen<RegisterStep2>() && !screen<RegisterStep2>()->isBusy(); }))
            return nullptr;
        return screen<RegisterStep2>();
    }
    // Looks a field up by the service's id, not by its position. An unknown id gives a
    // default-made entry, so callers ask only for fields the form is known to have.
    RegisterStep2::FieldWidgets field(RegisterStep2 *form, const char *id) const
    {
        for (const auto &w : form->fieldWidgets())
            if (w.field.id == QLatin1String(id))
                return w;
        return {};
    }
    // Fills every field of the default set.
    void fillIn(RegisterStep2 *form, const QString &fullName)
    {
        // Field "0", the e-mail, is left alone because the form opens with the address already in
        // it.
        field(form, "2").input->setText(fullName);
        field(form, "1").input->setText(QStringLiteral("555-0199"));
        field(form, "3").input->setText(QStringLiteral("s3cret"));
        // Has to match field "3", the password typed just above.
        form->verifyPassword_ti->setText(QStringLiteral("s3cret"));
        // Button 1 is the choice that the service receives as "Guest".
        field(form, "17").group->button(1)->click();
        const auto boxes = field(form, "18").boxes;
        // The first and third boxes, with the middle one left out: the record then reads
        // "Morning,Evening", the ticked choices joined by a comma.
        boxes[0]->setChecked(true);
        boxes[2]->setChecked(true);
    }
};
} // namespace

class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The app's settings are read under its organisation's name.
        QCoreApplication::setOrganizationName(QStringLiteral("Tellarion"));
    }
    // Runs before every test and every data row, and before the Fixture writes its payment
    // addresses. A name or phone number remembered by one registration therefore cannot prefill
    // the next.
    void init() { QSettings().clear(); }

    // The longest path: an incomplete submit first, then a hostile name through record, receipt
    // and settings, and finally the meeting search back to a join form that knows the registrant.
    void freeMeetingFromTheJoinFormToTheJoinFormAgain()
    {
        Fixture f;
        RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
        QVERIFY(form);
        // The meeting's details; the date is 18:30 UTC five hours behind.
        QCOMPARE(form->lbl_Meeting->text(), QStringLiteral("Annual members' meeting"));
        QCOMPARE(form->lbl_Host->text(), QStringLiteral("Hana Host"));
        QCOMPARE(form->lbl_Date->text(), QStringLiteral("12/28/2026 1:30 PM"));
        // isVisibleTo(form) asks whether the part would show if the form did, so the result does
        // not depend on the window itself being on screen.
        QVERIFY(!form->pBox->isVisibleTo(form));
        QCOMPARE(form->btn_Submit->text(), QStringLiteral("Register"));
        QVERIFY(form->reminder_hg->isVisibleTo(form));
        // The e-mail, which opens filled, and the five fields that fillIn sets.
        QCOMPARE(form->fieldWidgets().size(), 6);
        QVERIFY(form->actionContent().isEmpty()); // neither done nor close before they mean anything
        QCOMPARE(f.field(form, "0").input->text(), QStringLiteral("new@example.com"));
        QCOMPARE(f.field(form, "3").input->echoMode(), QLineEdit::Password);
        // The repeat box belongs to the password field, not to the service's list, so it is not
        // among the six.
        QVERIFY(form->verifyPassword_ti);

        // A required value missing: the message, the mark, nothing sent.
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        // Several required fields are empty at this point; the message names one, and the same
        // field gets the mark and the focus.
        QCOMPARE(form->submit_lbl->text(),
                 QStringLiteral("Required value for Full Name missing. Please fill in all required fields."));
        QVERIFY(f.field(form, "2").error->isVisibleTo(form));
        QVERIFY(f.field(form, "2").input->hasFocus());
        QCOMPARE(f.callsOf("registerUser"), 0);

        // The tags and quotes must reach the service and the settings unchanged, but must come out
        // as harmless text in the mailed HTML.
        f.fillIn(form, QStringLiteral("<script>alert('x')</script>"));
        form->emailReminder_chk->setChecked(true);
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return form->isConfirmed(); }));
        QVERIFY(!f.field(form, "2").error->isVisibleTo(form));

        // What the service got: the record and the escaped receipt.
        QCOMPARE(f.book->records.size(), 1);
        const amf::Value record = f.book->records.first();
        // Each answer is stored under "field_" plus the field's id.
        QCOMPARE(record.get(u"field_0").toString(), QStringLiteral("new@example.com"));
        QCOMPARE(record.get(u"field_17").toString(), QStringLiteral("Guest"));
        QCOMPARE(record.get(u"field_18").toString(), QStringLiteral("Morning,Evening"));
        // A free meeting has nothing left to settle, so the registrant counts as paid at once; a
        // meeting that charges sends 0 here.
        QCOMPARE(record.get(u"Reg_UserPaid").toInt(), 1);
        // Minutes, positive to the west of UTC: five hours behind is 300.
        QCOMPARE(record.get(u"Reg_TZOffset").toInt(), 300);
        QCOMPARE(record.get(u"reminderInterval").toDouble(), 8.0);
        QCOMPARE(f.book->receipts.size(), 1);
        const QString receipt = f.book->receipts.first();
        QVERIFY(receipt.contains(u"<b>Full Name: </b>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;<br/>"));
        QVERIFY(!receipt.contains(u"<script>"));
        // The name in the link is encoded twice: percent-encoding turns "<" into %3C and "/" into
        // %2F but leaves the quote, and HTML escaping then makes that &#39;. A bare quote would
        // end the single-quoted attribute early.
        QVERIFY(receipt.contains(u"&amp;name=%3Cscript%3Ealert(&#39;x&#39;)%3C%2Fscript%3E'>"));
        QCOMPARE(f.book->receiptEmails, QStringList{QStringLiteral("new@example.com")});

        // The confirmation.
        QCOMPARE(form->lbl_Heading->text(), QString::fromLatin1(entry::RegistrationForm::kHeadingConfirmed));
        QVERIFY(form->lbl_Confirmation && form->lbl_Confirmation->isVisibleTo(form));
        QVERIFY(!form->customFields_vg->isVisibleTo(form) && !form->submit_hg->isVisibleTo(form));
        // The two buttons take turns: done is offered while a payment is awaited, close once the
        // registration is confirmed.
        QVERIFY(form->shows(form->close_btn) && !form->shows(form->done_btn));
        // The remembered values: phone and name in the settings, the password not.
        QCOMPARE(f.rig.app->o_userSettings.get(u"phone").toString(), QStringLiteral("555-0199"));
        // Remembered exactly as typed; escaping is the receipt's business and must not leak into
        // the stored value.
        QCOMPARE(f.rig.app->o_userSettings.get(u"fullName").toString(), QStringLiteral("<script>alert('x')</script>"));
        QVERIFY(!f.rig.app->o_userSettings.contains(u"password"));

        // Join Meeting looks the meeting up again and reaches its join form,
        // where the new registrant is now admitted.
        QTest::mouseClick(form->btn_JoinMeeting, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return f.screen<MeetingJoin>() != nullptr; }));
        QCOMPARE(f.rig.app->navigator()->length(), 2); // the stack cleared, then the search under the form
        auto *join = f.screen<MeetingJoin>();
        QVERIFY(f.rig.runUntil([&] { return join->ti_Email->isVisible(); }));
        join->ti_Email->setText(QStringLiteral("new@example.com"));
        join->ti_Name->setText(QStringLiteral("Ann"));
        // Both halves count: the address is now admitted, and registering it a second time is no
        // longer offered.
        QVERIFY(f.rig.runUntil([&] { return join->btn_Join->isEnabled() && !join->btn_Register->isEnabled(); }));
    }

    // The service answers with the text "0" instead of a fault, and the form has to read that as a
    // refusal.
    void registrationFailsAndTheFormStaysFilled()
    {
        Fixture f([](RegistrationMeeting &m) { m.registerAnswer = amf::Value("0"); });
        RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
        QVERIFY(form);
        f.fillIn(form, QStringLiteral("Ann"));
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        // Waiting for the call alone would be too early, since the answer may still be on its way;
        // the form stops being busy only after it.
        QVERIFY(f.rig.runUntil([&] { return f.callsOf("registerUser") == 1 && !form->isBusy(); }));
        QCOMPARE(form->submit_lbl->text(), QStringLiteral("Registration failed."));
        QCOMPARE(f.field(form, "2").input->text(), QStringLiteral("Ann"));
        QVERIFY(form->btn_Submit->isVisible());
        // The receipt is mailed after a successful registration, so a refused one must not send
        // any.
        QCOMPARE(f.callsOf("confirmationMailer"), 0);
    }

    // The three inputs together choose the branch: whether the meeting charges, its fee, and what
    // the service knows about the address. userid is the registrant that the form must carry on
    // with, 0 for a new one.
    void emailStepBranches_data()
    {
        QTest::addColumn<bool>("paid");      // the meeting charges
        QTest::addColumn<QString>("fee");
        QTest::addColumn<int>("guest");      // 0 none, 1 registered and paid, 2 registered and unpaid
        QTest::addColumn<QString>("popup");  // "" when the form opens
        QTest::addColumn<int>("userid");
        QTest::addRow("a new address opens the form") << true << QStringLiteral("5.00") << 0 << QString() << 0;
        QTest::addRow("registered for a free meeting") << false << QStringLiteral("5.00") << 1
                                                       << QString::fromLatin1(entry::RegisterStep::kAlreadyRegistered) << 0;
        // A fee of zero makes the meeting free even though it is marked as charging, so the popup
        // is the one for free meetings.
        QTest::addRow("registered, fee \"0.00\"") << true << QStringLiteral("0.00") << 1
                                                  << QString::fromLatin1(entry::RegisterStep::kAlreadyRegistered) << 0;
        QTest::addRow("registered and paid") << true << QStringLiteral("5.00") << 1
                                             << QString::fromLatin1(entry::RegisterStep::kRegisteredAndPaid) << 0;
        // The registration exists and only the money is missing, so the form opens for registrant
        // 91 rather than for a new one.
        QTest::addRow("registered, unpaid: on to payment") << true << QStringLiteral("5.00") << 2 << QString() << 91;
    }
    void emailStepBranches()
    {
        QFETCH(bool, paid);
        QFETCH(QString, fee);
        QFETCH(int, guest);
        QFETCH(QString, popup);
        QFETCH(int, userid);
        Fixture f([&](RegistrationMeeting &m) {
            m.requirePayment = paid;
            m.fee = fee;
            // Guest 1 is entered as paid and guest 2 as unpaid, both under id 91; with 0 the
            // address stays unknown to the service.
            if (guest)
                m.registered.append({QStringLiteral("ann@example.com"), 91, guest == 1, {}});
        });
        // The join form hands on a new address; the user types the other one here.
        Register *step = f.openEmailStep(QStringLiteral("someone@example.com"));
        QVERIFY(step);
        QCOMPARE(step->ti_Email->text(), QStringLiteral("someone@example.com"));
        step->ti_Email->setText(QStringLiteral("ann@example.com"));
        // Return in the address box submits the step just as its button does.
        QTest::keyClick(step->ti_Email, Qt::Key_Return);
        if (!popup.isEmpty()) {
            QVERIFY(f.rig.runUntil([&] { return !f.popupTexts().isEmpty(); }));
            QCOMPARE(f.popupTexts().last(), popup);
            QVERIFY(f.screen<Register>());
            // Whether the guest has paid is asked only where something is owed, so neither a free
            // meeting nor a fee of "0.00" makes this call.
            QCOMPARE(f.callsOf("confirmEmail"), paid && fee != u"0.00" ? 1 : 0);
            return;
        }
        QVERIFY(f.rig.runUntil([&] { return f.screen<RegisterStep2>() && !f.screen<RegisterStep2>()->isBusy(); }));
        RegisterStep2 *form = f.screen<RegisterStep2>();
        QCOMPARE(form->form()->registrantId(), qint64(userid));
        // A guest who is already registered has nothing to fill in and sees only the payment part.
        QCOMPARE(form->fieldWidgets().isEmpty(), userid != 0);
        QCOMPARE(form->btn_Submit->text(), QStringLiteral("Pay Now"));
        QCOMPARE(form->lbl_Charge->text(), fee + QStringLiteral(" USD"));
        // Back returns to the step with the address handed on.
        form->btn_Back->click();
        QVERIFY(f.rig.runUntil([&] { return f.screen<Register>() && !f.screen<Register>()->isLoading(); }));
        QCOMPARE(f.screen<Register>()->ti_Email->text(), QStringLiteral("ann@example.com"));
    }

    // Merchant type "xc" asks the payment server for an address and opens it outside the app; the
    // form then waits, as it cannot see what happens in the browser.
    void expressCheckoutOpensTheAnsweredAddressInTheBrowser()
    {
        Fixture f([](RegistrationMeeting &m) {
            m.requirePayment = true;
            m.fee = QStringLiteral("25.00");
            m.merchantType = QStringLiteral("xc");
        });
        RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
        QVERIFY(form);
        f.fillIn(form, QStringLiteral("Ann"));
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return !f.browser.opened.isEmpty(); }));
        // Only the registration's id is sent, and 57 returns in the checkout address below, which
        // ties the payment to the record.
        QCOMPARE(f.payment->expressBodies(), QList<QByteArray>{QByteArrayLiteral("reguid=57")});
        QCOMPARE(f.browser.opened.first(), QUrl(f.payment->address(QStringLiteral("/checkout/57"))));
        // Registration comes before payment, so the record is stored as unpaid and the receipt
        // says that money may still be due.
        QCOMPARE(f.book->records.first().get(u"Reg_UserPaid").toInt(), 0);
        QVERIFY(f.book->receipts.first().contains(u"A payment may still be required"));
        // Waiting for the user's return: the host shown, done offered.
        QVERIFY(form->isBusy());
        QVERIFY(form->lbl_Splash->text().contains(u"127.0.0.1"));
        QVERIFY(form->shows(form->done_btn) && !form->shows(form->close_btn));
        // Confirms on the spot, with no wait before the check: done does not ask the payment
        // server whether the money arrived.
        form->done_btn->click();
        QVERIFY(form->isConfirmed());
        QVERIFY(!form->shows(form->done_btn) && form->shows(form->close_btn));
    }

    // Each case has its own block, so the first fixture has undone its process-wide settings
    // before the second one is made.
    void expressCheckoutRefusalsAndFailures()
    {
        {
            Fixture f([](RegistrationMeeting &m) {
                m.requirePayment = true;
                m.fee = QStringLiteral("25.00");
            });
            // Anything but an address is taken as the reason for a refusal. It is shown as it
            // came, tags included, and is not opened in the browser.
            f.payment->setExpressAnswer("CardError: <b>declined</b>");
            RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
            QVERIFY(form);
            f.fillIn(form, QStringLiteral("Ann"));
            QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
            QVERIFY(f.rig.runUntil([&] { return !f.popupTexts().isEmpty(); }));
            QCOMPARE(f.popupTexts().last(), QStringLiteral("CardError: <b>declined</b>"));
            // After a refusal the form keeps waiting with done on offer, unlike the unreachable
            // server below, which gives the form back.
            QVERIFY(form->isBusy() && form->shows(form->done_btn));
            QVERIFY(f.browser.opened.isEmpty());
        }
        {
            // No payment server: back to the form; Pay Now tries again without registering anew.
            Fixture f(
                [](RegistrationMeeting &m) {
                    m.requirePayment = true;
                    m.fee = QStringLiteral("25.00");
                },
                false);
            RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
            QVERIFY(form);
            f.fillIn(form, QStringLiteral("Ann"));
            QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
            QVERIFY(f.rig.runUntil([&] { return !f.popupTexts().isEmpty(); }));
            QCOMPARE(f.popupTexts().last(), QString::fromLatin1(entry::PaymentHandOff::kUnreachable));
            QVERIFY(!form->isBusy());
            QCOMPARE(form->btn_Submit->text(), QStringLiteral("Pay Now"));
            QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
            // The first popup is still open, so the second failure shows as a second entry in the
            // list.
            QVERIFY(f.rig.runUntil([&] { return f.popupTexts().size() >= 2; }));
            // Still one after two presses of Pay Now: the registration survived the failed payment
            // and only the payment is tried again.
            QCOMPARE(f.callsOf("registerUser"), 1);
        }
    }

    // Merchant type "std" builds the checkout address itself and loads it in a web view inside the
    // app, without the express call.
    void checkoutPageOpensBelowTheActionBar()
    {
        Fixture f([](RegistrationMeeting &m) {
            m.requirePayment = true;
            m.fee = QStringLiteral("25.00");
            m.currency = QStringLiteral("EUR");
            m.merchantType = QStringLiteral("std");
        });
        // Set before the form opens its checkout, because the factory decides which kind of view
        // is made. The fixture's destructor takes it out again.
        ui::WebView::setFactory([](QWidget *host) { return new FetchingWebView(host); });
        RegisterStep2 *form = f.openForm(QStringLiteral("ann+x@example.com"));
        QVERIFY(form);
        f.fillIn(form, QStringLiteral("Ann"));
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return !f.payment->checkoutQueries().isEmpty(); }));
        QCOMPARE(f.payment->lastCheckoutProblem(), QString());
        const QUrlQuery q = f.payment->checkoutQueries().first();
        QCOMPARE(q.queryItemValue(QStringLiteral("invoice")), QStringLiteral("57"));
        QCOMPARE(q.queryItemValue(QStringLiteral("currency_code")), QStringLiteral("EUR"));
        QCOMPARE(q.queryItemValue(QStringLiteral("notify_url"), QUrl::FullyDecoded), f.payment->address(QStringLiteral("/paypal/ipmt.php")));
        // The return address has its own "#" and "&", so it must be percent-encoded as one value.
        // Left bare, the "#" would end the query and everything after it would be lost. The "+" of
        // the address has to survive as well.
        QCOMPARE(q.queryItemValue(QStringLiteral("return"), QUrl::FullyDecoded),
                 QStringLiteral("https://acme.example/registration/#id=4243&email=ann+x@example.com&ruid=57"));
        QVERIFY(f.payment->expressBodies().isEmpty());
        // Held in a QPointer because the view belongs to the form and goes away when the checkout
        // is closed.
        QPointer<ui::WebView> view = form->checkoutView();
        QVERIFY(view);
        const int bar = f.rig.app->navigator()->actionBar()->height();
        // The view fills the window from the lower edge of the action bar down, so Back and done
        // stay within reach during the checkout.
        QCOMPARE(view->viewport(), QRect(0, bar, f.rig.app->window()->width(), f.rig.app->window()->height() - bar));
        // Back closes the checkout and stays; done confirms.
        form->btn_Back->click();
        QVERIFY(!form->checkoutView());
        QCOMPARE(f.screen<RegisterStep2>(), form);
        QVERIFY(form->isBusy());
        form->done_btn->click();
        QVERIFY(form->isConfirmed());
    }

    void exitGoesToTheFirstScreenWithTheAddress()
    {
        Fixture f;
        // The app was opened through a link without an e-mail; leaving the form must keep that
        // link and add the address to it.
        f.rig.app->o_AppLink = std::make_shared<ApplicationLink>(kDomain, QStringLiteral("tellarion:acme.example/meet/id=4243"));
        RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
        QVERIFY(form);
        f.fillIn(form, QStringLiteral("Ann"));
        // Changed after the e-mail step had checked the first address, so the receipt, its link
        // and the app link must all follow the field and not the step.
        f.field(form, "0").input->setText(QStringLiteral("other@example.com"));
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return form->isConfirmed(); }));
        QCOMPARE(f.book->receiptEmails, QStringList{QStringLiteral("other@example.com")});
        QVERIFY(f.book->receipts.first().contains(u"email=other%40example.com"));
        QCOMPARE(f.callsOf("checkEmail"), 1); // no new check for the changed address
        QTest::mouseClick(form->btn_Exit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return f.rig.welcome() != nullptr; }));
        QVERIFY(f.rig.app->o_AppLink);
        // The first screen can then start from the address that was really registered.
        QCOMPARE(f.rig.app->o_AppLink->email(), QStringLiteral("other@example.com"));
    }

    // The service's field list is outside data: markup in a name, a required field of another
    // kind, a row that is no record and far too many rows must still leave a form that can be
    // sent.
    void hostileFieldLists()
    {
        Fixture f([](RegistrationMeeting &m) {
            QList<amf::Value> rows;
            rows.append(RegistrationMeeting::field(QStringLiteral("0"), QStringLiteral("<img src=x onerror=alert(1)>"),
                                                   QStringLiteral("text"), true));
            // Required, and nothing is ever typed for it. The form is confirmed all the same and
            // the record has no field_9, so this kind is neither demanded nor sent.
            rows.append(RegistrationMeeting::field(QStringLiteral("9"), QStringLiteral("Notes"), QStringLiteral("textarea"), true));
            rows.append(amf::Value(42));
            // All optional, so they test the limit on the number of fields without blocking the
            // submit further down.
            for (int i = 0; i < 1500; ++i)
                rows.append(RegistrationMeeting::field(QString::number(100 + i), QStringLiteral("F%1").arg(i),
                                                       QStringLiteral("check"), false, {QStringLiteral("<i>x</i>")}));
            m.fields = amf::Value::list(rows);
        });
        RegisterStep2 *form = f.openForm(QStringLiteral("new@example.com"));
        QVERIFY(form);
        // The list is cut at the form's own limit and not refused as a whole.
        QCOMPARE(form->fieldWidgets().size(), entry::RegistrationForm::kMaxFields);
        // Names show as text.
        const auto labels = form->fieldWidgets().first().row->findChildren<QLabel *>();
        // The label must be set to plain text explicitly; left to detect the format, Qt could take
        // the name for rich text and render the tag.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
            return l->textFormat() == Qt::PlainText && l->text().startsWith(u"<img src=x");
        }));
        // Nothing was typed: the only required value the form insists on is the e-mail, and that
        // was carried over from the step before.
        QTest::mouseClick(form->btn_Submit, Qt::LeftButton);
        QVERIFY(f.rig.runUntil([&] { return form->isConfirmed(); }));
        QVERIFY(!f.book->records.first().contains(u"field_9"));
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_Registration.moc"
