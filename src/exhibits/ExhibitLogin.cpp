/*
 * Runs the exhibit login panel: logging in, asking for a recovery link and replacing an expired
 * password. Requests go through call(), and their answers choose the next form or raise LOGGED_IN.
 * One button serves both login and recovery, with s_backMode deciding which, and it stays disabled
 * while a login is running or waiting to be retried. m_heldAddress remembers the address the
 * service holds a login for, and the password change depends on it. Back raises m_generation,
 * which makes answers still on their way void.
 */
#include "ExhibitLogin.h"

#include "ExhibitPopups.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/BusyIndicator.h"
#include "ui/ViewNavigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCredMgr = QStringLiteral("meeting.CredentialMgr");
const QString kMain = QStringLiteral("meeting.Main");

// The result can be null, so callers test it before use.
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

// Makes a named container with its own layout and no margins. It does not join the parent's
// layout; the caller adds it, which sets its place.
QWidget *box(QWidget *parent, const QString &name, bool horizontal = false)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    // The cast gives both branches of the conditional one common pointer type.
    QBoxLayout *l = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(w)) : new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Adds itself to the parent's layout, so the parent must already have one, as the containers from
// box() do.
QLineEdit *field(QWidget *parent, const QString &name, const QString &prompt, bool secret = false)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(prompt);
    if (secret)
        f->setEchoMode(QLineEdit::Password);
    parent->layout()->addWidget(f);
    return f;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    parent->layout()->addWidget(b);
    return b;
}

void popup(bool error, const QString &text) { ExhibitPopups::show(error, text); }
} // namespace

ExhibitLogin::ExhibitLogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vg_ExhibitLogin"));
    build();
    // The error event is not tied to one call, so the panel's own state decides whether it matters
    // here: a disabled button without an active retry means an answer was awaited. Critical errors
    // are left alone.
    AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &e) {
        // A fault of the login or recovery call gives the button back.
        if (!MFLLogin_btn->isEnabled() && !m_retry.isActive() && !e.criticalError) {
            MFLLogin_btn->setEnabled(true);
            addLine(MFLoginStatus_vg, e.alertMsg.isEmpty() ? QStringLiteral("The login could not be completed.") : e.alertMsg);
        }
    });
}

ExhibitLogin::~ExhibitLogin()
{
    // The listener captures this, so it must not outlive the panel.
    AMFRemote::removeEventListeners(this);
}

// Builds both forms once. The order of the calls is the order on screen, and a container must
// exist before its fields are made.
void ExhibitLogin::build()
{
    setMaximumWidth(660);
    auto *col = new QVBoxLayout(this);
    bi_Busy = new ui::BusyIndicator(this);
    bi_Busy->hide();
    col->addWidget(bi_Busy, 0, Qt::AlignHCenter);

    MyFilesLogin_vg = box(this, QStringLiteral("MyFilesLogin_vg"));
    email_txt = field(MyFilesLogin_vg, QStringLiteral("email_txt"), QStringLiteral("Email address"));
    MFPassword_hg = box(MyFilesLogin_vg, QStringLiteral("MFPassword_hg"), true);
    MyFilesLogin_vg->layout()->addWidget(MFPassword_hg);
    MFPassword_ti = field(MFPassword_hg, QStringLiteral("MFPassword_ti"), QStringLiteral("Password"), true);
    Forgot_lbl = button(MyFilesLogin_vg, QStringLiteral("Forgot_lbl"), QStringLiteral("Forgot your password?"));
    Forgot_lbl->setFlat(true);
    ResetMessage_lbl = new QLabel(QStringLiteral("Enter your e-mail address and press Send: a password recovery link will be "
                                                 "e-mailed to you."),
                                  MyFilesLogin_vg);
    ResetMessage_lbl->setObjectName(QStringLiteral("ResetMessage_lbl"));
    ResetMessage_lbl->setWordWrap(true);
    // Shown by showForm in recovery mode, where it takes the place of the password row.
    ResetMessage_lbl->hide();
    MyFilesLogin_vg->layout()->addWidget(ResetMessage_lbl);
    lbl_DashboardStatus = new QLabel(MyFilesLogin_vg);
    lbl_DashboardStatus->setObjectName(QStringLiteral("lbl_DashboardStatus"));
    lbl_DashboardStatus->setTextFormat(Qt::PlainText);
    lbl_DashboardStatus->setStyleSheet(QStringLiteral("color: #FF0000;"));
    MyFilesLogin_vg->layout()->addWidget(lbl_DashboardStatus);
    MFLoginStatus_vg = box(MyFilesLogin_vg, QStringLiteral("MFLoginStatus_vg"));
    MyFilesLogin_vg->layout()->addWidget(MFLoginStatus_vg);
    hg_MFLSubmit = box(MyFilesLogin_vg, QStringLiteral("hg_MFLSubmit"), true);
    MyFilesLogin_vg->layout()->addWidget(hg_MFLSubmit);
    MFLBack_btn = button(hg_MFLSubmit, QStringLiteral("MFLBack_btn"), QStringLiteral("Back"));
    MFLLogin_btn = button(hg_MFLSubmit, QStringLiteral("MFLLogin_btn"), QStringLiteral("Login"));
    col->addWidget(MyFilesLogin_vg);

    MyFilesTemp_vg = box(this, QStringLiteral("MyFilesTemp_vg"));
    auto *changeText = new QLabel(QStringLiteral("Please choose a new password."), MyFilesTemp_vg);
    MyFilesTemp_vg->layout()->addWidget(changeText);
    NewPassword_ti = field(MyFilesTemp_vg, QStringLiteral("NewPassword_ti"), QStringLiteral("New password"), true);
    NewPasswordVerify_ti = field(MyFilesTemp_vg, QStringLiteral("NewPasswordVerify_ti"), QStringLiteral("Verify password"), true);
    PasswordChangeStatus_vg = box(MyFilesTemp_vg, QStringLiteral("PasswordChangeStatus_vg"));
    MyFilesTemp_vg->layout()->addWidget(PasswordChangeStatus_vg);
    hg_MFTSubmit = box(MyFilesTemp_vg, QStringLiteral("hg_MFTSubmit"), true);
    MyFilesTemp_vg->layout()->addWidget(hg_MFTSubmit);
    MFTBack_btn = button(hg_MFTSubmit, QStringLiteral("MFTBack_btn"), QStringLiteral("Back"));
    PasswordChange_btn = button(hg_MFTSubmit, QStringLiteral("PasswordChange_btn"), QStringLiteral("Change Password"));
    // The login form and the change form take turns: whichever is shown, the other is hidden.
    MyFilesTemp_vg->hide();
    col->addWidget(MyFilesTemp_vg);
    col->addStretch(1);

    // textEdited reports typing but not setText, so filling the address from code leaves the
    // messages standing.
    connect(email_txt, &QLineEdit::textEdited, this, &ExhibitLogin::clearStatus);
    connect(MFPassword_ti, &QLineEdit::textEdited, this, &ExhibitLogin::clearStatus);
    // Enter in the address field checks that it is filled and moves on to the password; it sends
    // nothing.
    connect(email_txt, &QLineEdit::returnPressed, this, [this] {
        clearStatus();
        if (email_txt->text().isEmpty()) {
            setError(email_txt, QStringLiteral("Invalid email."));
            lbl_DashboardStatus->setText(QStringLiteral("Please enter an Email Address."));
            return;
        }
        MFPassword_ti->setFocus();
    });
    connect(MFPassword_ti, &QLineEdit::returnPressed, this, [this] {
        clearStatus();
        if (MFPassword_ti->text().isEmpty()) {
            setError(MFPassword_ti, QStringLiteral("Invalid password."));
            lbl_DashboardStatus->setText(QStringLiteral("Please enter your password."));
            return;
        }
        // With the button disabled a request or a retry is already under way, so Enter must not
        // start another.
        if (MFLLogin_btn->isEnabled())
            pressLogin();
    });
    connect(Forgot_lbl, &QPushButton::clicked, this, &ExhibitLogin::pressForgot);
    connect(MFLLogin_btn, &QPushButton::clicked, this, &ExhibitLogin::pressLogin);
    connect(MFLBack_btn, &QPushButton::clicked, this, &ExhibitLogin::pressBack);
    for (QLineEdit *f : {NewPassword_ti, NewPasswordVerify_ti})
        connect(f, &QLineEdit::textEdited, this, &ExhibitLogin::clearChangeStatus);
    connect(PasswordChange_btn, &QPushButton::clicked, this, &ExhibitLogin::pressChange);
    connect(MFTBack_btn, &QPushButton::clicked, this, [this] {
        MyFilesTemp_vg->hide();
        MyFilesLogin_vg->show();
    });
}

// Cuts everything up to and including the first "//". A port or path after it stays, and text
// without "//" comes back unchanged.
QString ExhibitLogin::dashboardHost(const QString &dashboardDomain)
{
    const qsizetype at = dashboardDomain.indexOf(QStringLiteral("//"));
    return at < 0 ? dashboardDomain : dashboardDomain.mid(at + 2);
}

// Tells three cases apart: no value when the answer is not a wait, 0 when no number can be read,
// otherwise the seconds. With "30 seconds" left after the prefix the result is 30; with "a moment"
// it is 0. A wait of 100000 is cut to 86400.
std::optional<quint32> ExhibitLogin::waitSeconds(const QString &answer)
{
    if (!answer.startsWith(QStringLiteral("Error. Please wait ")))
        return std::nullopt;
    const QString rest = answer.mid(kWaitPrefixLength);
    const QString word = rest.section(u' ', 0, 0);
    bool ok = false;
    const uint n = word.toUInt(&ok);
    // Waits are bounded to a day, so that no answer can hold the form for ever.
    return ok ? quint32(qMin<uint>(n, 86400)) : 0u;
}

QString ExhibitLogin::gateway() const
{
    return app() ? app()->s_DashboardDomain() + QStringLiteral("/amfphp/gateway.php") : QString();
}

// Sends one request to the dashboard's gateway and passes the answer on, provided the panel still
// exists and Back has not been pressed since.
void ExhibitLogin::call(const QString &service, const QString &method, const QList<amf::Value> &args,
                        std::function<void(const amf::Value &, const QString &)> answered)
{
    QPointer<ExhibitLogin> self(this);
    // The number is copied when the request is sent. If it was 3 then and Back has made it 4, the
    // answer is dropped.
    const quint64 generation = m_generation;
    AMFRemote::call(gateway(), service, method, [self, generation, answered](const AMFResultEvent &e) {
        if (self && self->m_generation == generation)
            answered(e.result, e.messageId);
    }, args);
}

// Asks the service whether a login is already held before showing a form. A held address equal to
// the one in the address field counts as logged in; otherwise the login form appears.
void ExhibitLogin::startLogin()
{
    bi_Busy->show();
    MyFilesLogin_vg->hide();
    MyFilesTemp_vg->hide();
    call(kCredMgr, QStringLiteral("getCredMgrStatus"), {}, [this](const amf::Value &answer, const QString &) {
        const QString status = answer.isString() ? answer.toString() : QString();
        m_statusKnown = true;
        // "noauth" means no login is held, which an empty address stands for from here on. The
        // address is kept even if it differs from the typed one, as pressChange compares the two
        // itself.
        m_heldAddress = status == u"noauth" ? QString() : status;
        if (answer.isString() && status != u"noauth" && status == email_txt->text()) {
            s_EmailAddress = status;
            dispatchEvent(ExhibitLoginEvent(ExhibitLoginEvent::LOGGED_IN));
            return;
        }
        bi_Busy->hide();
        showForm();
    });
}

// Goes straight to the change form, skipping the login. The address field is filled from the
// service's answer because pressChange requires it to equal m_heldAddress.
void ExhibitLogin::resetPassword()
{
    bi_Busy->show();
    MyFilesLogin_vg->hide();
    call(kCredMgr, QStringLiteral("getCredMgrStatus"), {}, [this](const amf::Value &answer, const QString &) {
        const QString status = answer.toString();
        m_statusKnown = true;
        m_heldAddress = status == u"noauth" ? QString() : status;
        email_txt->setText(status);
        MyFilesLogin_vg->hide();
        MyFilesTemp_vg->show();
        bi_Busy->hide();
    });
}

// Shows the login form in the mode s_backMode names. In recovery mode the password row is hidden
// and the button reads "Send"; pressLogin tests the same mode, so label and action agree.
void ExhibitLogin::showForm()
{
    MyFilesTemp_vg->hide();
    MyFilesLogin_vg->show();
    const bool forgot = s_backMode == FORGOT_PASSWORD;
    MFPassword_hg->setVisible(!forgot);
    Forgot_lbl->setVisible(!forgot);
    ResetMessage_lbl->setVisible(forgot);
    MFLLogin_btn->setText(forgot ? QStringLiteral("Send") : QStringLiteral("Login"));
}

// An empty text removes the mark. The property keeps the message so that errorOf can read it back.
void ExhibitLogin::setError(QLineEdit *f, const QString &error)
{
    f->setProperty("errorString", error);
    f->setToolTip(error);
    f->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("border: 2px solid #FF0000;"));
}

// Leaves the lines in MFLoginStatus_vg alone; those go when the next login attempt starts.
void ExhibitLogin::clearStatus()
{
    setError(email_txt, QString());
    setError(MFPassword_ti, QString());
    lbl_DashboardStatus->clear();
}

void ExhibitLogin::addLine(QWidget *list, const QString &text, int width)
{
    auto *label = new QLabel(text, list);
    // The text may come from an error event, so it is shown literally and not taken as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #FF0000;"));
    // A width of zero or less sets no limit.
    if (width > 0)
        label->setMaximumWidth(width);
    list->layout()->addWidget(label);
}

void ExhibitLogin::clearLines(QWidget *list)
{
    // Deleting at once takes the labels out of the layout and out of lines() before new ones are
    // added. The loop runs over a list made beforehand, so deleting inside it is sound.
    for (QLabel *label : list->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        delete label;
}

QStringList ExhibitLogin::lines(QWidget *list)
{
    QStringList out;
    for (QLabel *label : list->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        out << label->text();
    return out;
}

void ExhibitLogin::pressForgot()
{
    s_backMode = FORGOT_PASSWORD;
    showForm();
}

// Sends a recovery request or a login, depending on s_backMode.
void ExhibitLogin::pressLogin()
{
    if (!MFLLogin_btn->isEnabled())
        return;
    if (s_backMode == FORGOT_PASSWORD) {
        MFLLogin_btn->setEnabled(false);
        // The request carries the domain without its scheme.
        const QString host = dashboardHost(app() ? app()->s_DashboardDomain() : QString());
        call(kMain, QStringLiteral("sendResetToken"), {email_txt->text(), SITE, host},
             [this](const amf::Value &answer, const QString &id) { resetAnswered(answer, id); });
        return;
    }
    // Takes the focus away only if it lies inside this panel, so that other parts of the window
    // keep theirs.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    MFLLogin_btn->setEnabled(false);
    logIn();
}

// Stops a waiting retry and empties the handle, after which a retry no longer counts as active.
void ExhibitLogin::dropRetry()
{
    m_retry.stop();
    m_retry = {};
}

// Runs for a button press, for a timed retry and for an answer with a zero wait. Dropping the
// retry first leaves at most one waiting. The fields are read anew each time, so edits made during
// a wait are used.
void ExhibitLogin::logIn()
{
    dropRetry();
    call(kCredMgr, QStringLiteral("validateCredMgr"), {email_txt->text(), MFPassword_ti->text()},
         [this](const amf::Value &answer, const QString &) { loginAnswered(answer); });
    clearLines(MFLoginStatus_vg);
}

// The answers are matched word for word. One that is not a string becomes empty text and ends in
// the last branch.
void ExhibitLogin::loginAnswered(const amf::Value &answer)
{
    const QString text = answer.isString() ? answer.toString() : QString();
    if (text == u"Success") {
        s_EmailAddress = email_txt->text();
        MFPassword_ti->clear(); // nothing of the password stays once it has served
        m_heldAddress = s_EmailAddress;
        MFLLogin_btn->setEnabled(true);
        dispatchEvent(ExhibitLoginEvent(ExhibitLoginEvent::LOGGED_IN));
    } else if (text == u"Success. Password has expired") {
        // The service accepted the login, so its address is recorded; without this pressChange
        // would send the user back to the login form.
        m_heldAddress = email_txt->text();
        MyFilesLogin_vg->hide();
        MyFilesTemp_vg->show();
        MFLLogin_btn->setEnabled(true);
    } else if (text == u"Error. Invalid Login") {
        setError(MFPassword_ti, QStringLiteral("Invalid Password."));
        addLine(MFLoginStatus_vg, QStringLiteral("Invalid Password. Please try again."));
        MFLLogin_btn->setEnabled(true);
    } else if (const auto wait = waitSeconds(text)) {
        // Zero means that no usable wait was given, so the next attempt goes out at once, with the
        // button still disabled.
        if (*wait == 0) {
            logIn();
            return;
        }
        // The limit of one day keeps the product at 86,400,000 milliseconds or less, well within
        // an int. The button stays disabled until the retry has been answered.
        m_retry = clk::Clock::instance().singleShot(int(*wait) * 1000, [this] { logIn(); }, this);
    } else {
        // An answer the panel does not know: say so and give the button back.
        addLine(MFLoginStatus_vg, QStringLiteral("The login could not be completed. Please try again."));
        MFLLogin_btn->setEnabled(true);
    }
}

// Reports the outcome of a recovery request. Known answers open a popup, others are sent to the
// service's log.
void ExhibitLogin::resetAnswered(const amf::Value &answer, const QString &messageId)
{
    const QString text = answer.toString();
    if (text == u"Success.") {
        popup(false, QStringLiteral("You have been emailed a password recovery link. Please check your email to continue "
                                    "this process."));
    } else if (text == u"Error. Malformed email address." || text == u"Error. Invalid email.") {
        popup(true, QStringLiteral("The email address you entered is invalid. Please check your entry and try again."));
    } else {
        // The log call runs later, outside this answer's handling. It captures just the two texts
        // and not the panel, which may be gone by then. The endpoint is tested when the call runs,
        // as it may have changed.
        clk::Clock::instance().defer([text, messageId] {
            if (!AMFRemote::AMFEndpoint().isEmpty())
                AMFRemote::call(QString(), kMain, QStringLiteral("logError"), {}, {SITE, text, messageId});
        });
    }
}

// In recovery mode Back returns to the login form, and a second press leaves the panel with
// CANCEL.
void ExhibitLogin::pressBack()
{
    dropRetry();
    // A request already sent cannot be recalled, so its answer is made void; otherwise it could
    // still log in after the user has left.
    ++m_generation;
    MFLLogin_btn->setEnabled(true);
    if (s_backMode == FORGOT_PASSWORD) {
        s_backMode = DASHBOARD_LOGIN;
        showForm();
        return;
    }
    dispatchEvent(ExhibitLoginEvent(ExhibitLoginEvent::CANCEL));
}

void ExhibitLogin::clearChangeStatus()
{
    setError(NewPassword_ti, QString());
    setError(NewPasswordVerify_ti, QString());
    clearLines(PasswordChangeStatus_vg);
}

void ExhibitLogin::setChangeEnabled(bool on)
{
    // The casts give the list one element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(NewPassword_ti), static_cast<QWidget *>(NewPasswordVerify_ti),
                       static_cast<QWidget *>(PasswordChange_btn)})
        w->setEnabled(on);
}

// Checks length, then equality, then the held login, and stops at the first that fails. "abc" is
// refused and "abcd" passes the length test. Old messages are cleared before a new one is added,
// so they do not pile up.
void ExhibitLogin::pressChange()
{
    const QString password = NewPassword_ti->text();
    // Messages are kept as wide as the button row so that long ones wrap instead of widening the
    // form.
    const int width = hg_MFTSubmit->width();
    if (password.size() < 4) {
        clearChangeStatus();
        setError(NewPassword_ti, QStringLiteral("Invalid Password."));
        addLine(PasswordChangeStatus_vg, QStringLiteral("Your Password must be at least 4 characters in length"), width);
        return;
    }
    if (password != NewPasswordVerify_ti->text()) {
        clearChangeStatus();
        setError(NewPasswordVerify_ti, QStringLiteral("Invalid Password."));
        addLine(PasswordChangeStatus_vg, QStringLiteral("Both Password fields must match to continue"), width);
        return;
    }
    // Only the address the web service holds a login for may change its
    // password: with no login held the form goes back to logging in.
    if (m_heldAddress.isEmpty() || m_heldAddress != email_txt->text()) {
        clearChangeStatus();
        MyFilesTemp_vg->hide();
        showForm();
        addLine(MFLoginStatus_vg, QStringLiteral("Please log in to change your password."));
        return;
    }
    // Fields and button stay disabled until the answer, so the password cannot change or be sent
    // twice meanwhile.
    setChangeEnabled(false);
    call(kCredMgr, QStringLiteral("updateCredMgrPass"), {email_txt->text(), password},
         [this](const amf::Value &answer, const QString &) { changeAnswered(answer); });
}

// After a successful change both fields are emptied and startLogin asks for the status again; if
// the service still holds this address, that raises LOGGED_IN. After a refusal the typed passwords
// stay for another try.
void ExhibitLogin::changeAnswered(const amf::Value &answer)
{
    if (answer.toBool()) {
        if (app())
            app()->b_PasswordReset = false;
        NewPassword_ti->clear();
        NewPasswordVerify_ti->clear();
        setChangeEnabled(true);
        MyFilesTemp_vg->hide();
        s_EmailAddress = email_txt->text();
        startLogin();
        return;
    }
    popup(true, QStringLiteral("An error occurred while updating your password. Please try again.\n\nIf you continue ")
                    + QStringLiteral("to see this message, please contact technical support."));
    setChangeEnabled(true);
}

// A hidden panel must not log in by itself, so a waiting retry is dropped and the button given
// back. A request already sent is not affected.
void ExhibitLogin::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (m_retry.isActive()) {
        dropRetry();
        MFLLogin_btn->setEnabled(true);
    }
}

// Empty when setError has not marked the field or has cleared it.
QString ExhibitLogin::errorOf(QLineEdit *field)
{
    return field->property("errorString").toString();
}
