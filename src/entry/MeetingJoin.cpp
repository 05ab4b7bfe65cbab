/*
 * Puts the join form of one meeting on screen and ties its widgets to a MeetingJoinForm, which
 * holds the form's state. build() makes the rows once; viewAdded() creates the form, fills and
 * connects the widgets, then calls displayMeeting(). From there events lead: the gateway is found,
 * the account is fetched and accepted, the form hands over a request, and a MeetingJoiner carries
 * it out. Typed text goes to the form through its setters, and the form's changes come back
 * through refresh(). The application object is shared and may be absent, so it is checked before
 * use.
 */
#include "MeetingJoin.h"

#include "FormWidgets.h"
#include "LicenceBrowser.h"
#include "MeetingJoiner.h"
#include "MeetingListing.h"
#include "shell/ApplicationLink.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/DateUtils.h"
#include "shell/webservice/EndpointFinder.h"
#include "ui/BusyIndicator.h"
#include "ui/ViewNavigator.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace entry {

using Field = MeetingJoinForm::Field;

namespace {
// Meeting names, domains and errors come from the server.
using forms::plainLabel;

// The object name matters beyond lookup: build() derives the name of the field's error label from
// it.
QLineEdit *field(const QString &name, QWidget *parent, bool secret = false)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(name);
    if (secret)
        f->setEchoMode(QLineEdit::Password);
    return f;
}

// A row of a caption over its content (and the content's error text).
QWidget *row(const QString &name, QWidget *parent, QLabel *caption, const QList<QWidget *> &content)
{
    auto *r = new QWidget(parent);
    r->setObjectName(name);
    auto *col = new QVBoxLayout(r);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(2);
    if (caption)
        col->addWidget(caption);
    // The widgets were created as children of the column; adding them to this layout moves them
    // under the row, so hiding the row hides its caption, field and error text together.
    for (QWidget *w : content)
        col->addWidget(w);
    return r;
}

// Asked for anew at each use and may be null, so callers check it.
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}
} // namespace

MeetingJoin::MeetingJoin() : ui::View(QString::fromLatin1(kClassName))
{
    setTitle(QString());
    build();
}

MeetingJoin::~MeetingJoin() = default;

void MeetingJoin::build()
{
    btn_Back = forms::backButton(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroller = forms::scroller(this);
    outer->addWidget(scroller);
    // Created without a parent; the scroller takes ownership in setWidget() below.
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    // The column is centred in the scrolled content and gets a fixed width from layOut(), so the
    // form does not stretch across a wide screen.
    column = new QWidget(content);
    column->setObjectName(QStringLiteral("column"));
    centre->addWidget(column, 0, Qt::AlignHCenter | Qt::AlignTop);
    scroller->setWidget(content);

    auto *col = new QVBoxLayout(column);
    // Half the margin on each side makes the fields exactly kMargin narrower than the column,
    // which layOut() counts on.
    col->setContentsMargins(kMargin / 2, 10, kMargin / 2, 10);
    col->setSpacing(4);
    // Makes the hidden error label for a field and enters both in the maps under the same key.
    // refresh() walks these maps and fieldMarked() looks the field up in them, so a field that can
    // be marked has to be passed through here. The widget needs its object name before the call.
    const auto error = [this](Field f, QWidget *w) {
        QLabel *l = plainLabel(QStringLiteral("err_") + w->objectName(), column);
        l->setStyleSheet(QStringLiteral("color: #C00000;"));
        l->hide();
        m_fields.insert(f, w);
        m_errors.insert(f, l);
        return l;
    };

    lbl_MeetingCaption = plainLabel(QStringLiteral("lbl_MeetingCaption"), column);
    lbl_MeetingName = plainLabel(QStringLiteral("lbl_MeetingName"), column);
    lbl_MeetingName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    col->addWidget(row(QStringLiteral("meetingRow"), column, lbl_MeetingCaption, {lbl_MeetingName}));
    lbl_Domain = plainLabel(QStringLiteral("lbl_Domain"), column);
    domainRow = row(QStringLiteral("domainRow"), column, plainLabel(QString(), column, QStringLiteral("Domain:")), {lbl_Domain});
    col->addWidget(domainRow);
    lbl_Date = plainLabel(QStringLiteral("lbl_Date"), column);
    dateRow = row(QStringLiteral("dateRow"), column, plainLabel(QString(), column, QStringLiteral("Date:")), {lbl_Date});
    col->addWidget(dateRow);

    lbl_NameCaption = plainLabel(QStringLiteral("lbl_NameCaption"), column);
    ti_Name = field(QStringLiteral("ti_Name"), column);
    ti_Name->setPlaceholderText(QStringLiteral("Enter your name"));
    col->addWidget(row(QStringLiteral("nameRow"), column, lbl_NameCaption, {ti_Name, error(Field::Name, ti_Name)}));

    ti_Email = field(QStringLiteral("ti_Email"), column);
    ti_Email->setPlaceholderText(QStringLiteral("Your registered e-mail address"));
    emailRow = row(QStringLiteral("emailRow"), column, plainLabel(QString(), column, QStringLiteral("Your Email:")),
                   {ti_Email, error(Field::Email, ti_Email)});
    col->addWidget(emailRow);

    lbl_PasswordCaption = plainLabel(QStringLiteral("lbl_PasswordCaption"), column);
    ti_Password = field(QStringLiteral("ti_Password"), column, true);
    passwordRow = row(QStringLiteral("passwordRow"), column, lbl_PasswordCaption, {ti_Password, error(Field::Password, ti_Password)});
    col->addWidget(passwordRow);

    cb_Host = new QCheckBox(QStringLiteral("I am the host"), column);
    cb_Host->setObjectName(QStringLiteral("cb_Host"));
    ti_HostUser = field(QStringLiteral("ti_HostUser"), column);
    ti_HostUser->setPlaceholderText(QStringLiteral("Host user name"));
    ti_HostPassword = field(QStringLiteral("ti_HostPassword"), column, true);
    ti_HostPassword->setPlaceholderText(QStringLiteral("Host password"));
    hostFields = row(QStringLiteral("hostFields"), column, nullptr,
                     {ti_HostUser, error(Field::HostUser, ti_HostUser), ti_HostPassword,
                      error(Field::HostPassword, ti_HostPassword)});
    // The host fields are a row inside the host row: the edition decides whether the outer one
    // shows, the tick box whether the inner one does.
    hostRow = row(QStringLiteral("hostRow"), column, nullptr, {cb_Host, hostFields});
    col->addWidget(hostRow);

    tb_Licence = new LicenceBrowser(column);
    tb_Licence->setMinimumHeight(120);
    tb_Licence->setMaximumHeight(220);
    cb_Licence = new QCheckBox(QStringLiteral("I accept the license agreement"), column);
    cb_Licence->setObjectName(QStringLiteral("cb_Licence"));
    licenceRow = row(QStringLiteral("licenceRow"), column, nullptr, {tb_Licence, cb_Licence, error(Field::Licence, cb_Licence)});
    col->addWidget(licenceRow);

    lbl_Recording = plainLabel(QStringLiteral("lbl_Recording"), column, QStringLiteral("This meeting may be recorded."));
    recordingRow = row(QStringLiteral("recordingRow"), column, nullptr, {lbl_Recording});
    col->addWidget(recordingRow);
    // Read once while building; without an application the label stays empty.
    lbl_Headset = plainLabel(QStringLiteral("lbl_Headset"), column, app() ? app()->s_headsetWarn() : QString());
    col->addWidget(row(QStringLiteral("headsetRow"), column, nullptr, {lbl_Headset}));

    // The buttons and the busy sign share one parent, so refresh() can switch both buttons off at
    // once while the form is busy.
    joinRow = new QWidget(column);
    joinRow->setObjectName(QStringLiteral("joinRow"));
    auto *buttons = new QHBoxLayout(joinRow);
    buttons->setContentsMargins(0, 8, 0, 8);
    btn_Join = new QPushButton(QStringLiteral("Join"), joinRow);
    btn_Join->setObjectName(QStringLiteral("btn_Join"));
    // Stays off until refresh() finds that the form allows joining.
    btn_Join->setEnabled(false);
    btn_Register = new QPushButton(QStringLiteral("Register"), joinRow);
    btn_Register->setObjectName(QStringLiteral("btn_Register"));
    busy = new ui::BusyIndicator(joinRow);
    busy->setObjectName(QStringLiteral("busy"));
    busy->hide();
    buttons->addWidget(btn_Join);
    buttons->addWidget(btn_Register);
    buttons->addWidget(busy);
    buttons->addStretch();
    col->addWidget(joinRow);
    col->addStretch();

    // These rows depend on the meeting, the account or the application, so they start hidden and
    // are shown when the answer is known.
    for (QWidget *w : {domainRow, dateRow, emailRow, passwordRow, hostRow, hostFields, licenceRow, recordingRow})
        w->hide();
    btn_Register->hide();
    cb_Licence->hide();
}

void MeetingJoin::viewAdded()
{
    meetingApp_Tellarion_Android *a = app();
    // Hosted only when wanted: the bar shows what it hosts each time the
    // title changes.
    if (data().get(u"showBack").toBool())
        setNavigationContent({btn_Back});
    // The domain is shown only when the application has no default one.
    domainRow->setVisible(!a || a->default_domain.isEmpty());
    MeetingJoinForm::Prefill prefill;
    if (a) {
        if (a->o_userSettings.contains(u"name"))
            prefill.name = a->o_userSettings.get(u"name").toString();
        // Only a start through an application link supplies the e-mail address and password;
        // otherwise both remain at the prefill's defaults.
        if (a->o_AppLink) {
            prefill.email = a->o_AppLink->email();
            prefill.password = a->o_AppLink->mpass();
        }
    }
    m_form = std::make_unique<MeetingJoinForm>(data().get(u"meeting"), QCoreApplication::applicationName(), prefill);
    // The form is given the field's own placeholder, so the prompt text is written in one place.
    m_form->setNamePrompt(ti_Name->placeholderText());
    // The fields are filled from the form before their signals are connected below, so this first
    // fill is not sent back to the setters as if the user had typed it.
    ti_Name->setText(m_form->name());
    ti_Email->setText(m_form->email());
    ti_Password->setText(m_form->password());

    // The form's signals are connected before displayMeeting() opens it, so whatever it emits
    // while opening reaches the screen.
    connect(m_form.get(), &MeetingJoinForm::changed, this, &MeetingJoin::refresh);
    connect(m_form.get(), &MeetingJoinForm::fieldMarked, this, [this](Field f, const QString &) { fieldMarked(f); });
    connect(m_form.get(), &MeetingJoinForm::popup, this, [](const QString &text) {
        if (auto *a = app())
            MeetingJoiner::showError(*a, text);
    });
    connect(m_form.get(), &MeetingJoinForm::accountAccepted, this, &MeetingJoin::accountAccepted);
    connect(m_form.get(), &MeetingJoinForm::nameAccepted, this, [](const QString &name) {
        if (auto *a = app())
            a->setUserSetting(QStringLiteral("name"), name);
    });
    connect(m_form.get(), &MeetingJoinForm::handOver, this, &MeetingJoin::handOver);

    // The form is the receiver here, so these connections end by themselves when it is destroyed.
    connect(ti_Name, &QLineEdit::textChanged, m_form.get(), &MeetingJoinForm::setName);
    connect(ti_Email, &QLineEdit::textChanged, m_form.get(), &MeetingJoinForm::setEmail);
    connect(ti_Password, &QLineEdit::textChanged, m_form.get(), &MeetingJoinForm::setPassword);
    connect(ti_HostUser, &QLineEdit::textChanged, m_form.get(), &MeetingJoinForm::setHostUser);
    connect(ti_HostPassword, &QLineEdit::textChanged, m_form.get(), &MeetingJoinForm::setHostPassword);
    connect(cb_Licence, &QCheckBox::toggled, m_form.get(), &MeetingJoinForm::setLicenceAccepted);
    // The box does two things: it tells the form and opens the fields for the host's name and
    // password.
    connect(cb_Host, &QCheckBox::toggled, this, [this](bool ticked) {
        m_form->setHostBox(ticked);
        hostFields->setVisible(ticked);
    });
    // Enter in these fields tries to join. The host user field is left out because Enter there
    // moves on to the host password.
    for (QLineEdit *f : {ti_Name, ti_Email, ti_Password, ti_HostPassword})
        connect(f, &QLineEdit::returnPressed, this, &MeetingJoin::joinByEnter);
    connect(ti_HostUser, &QLineEdit::returnPressed, ti_HostPassword, [this] { ti_HostPassword->setFocus(); });
    connect(btn_Join, &QPushButton::clicked, m_form.get(), &MeetingJoinForm::join);
    connect(btn_Register, &QPushButton::clicked, this, &MeetingJoin::openRegistration);

    // Must come last: it uses the form and the connections made above.
    displayMeeting();
}

void MeetingJoin::displayMeeting()
{
    const QString domain = m_form->meeting().get(u"Acc_Domain").toString();
    // Held as a member because the answer comes through a listener after this method has set it
    // up; replacing it drops an earlier finder.
    m_finder = std::make_unique<EndpointFinder>(domain);
    m_finder->addEventListener(QString::fromLatin1(EndpointFinderEvent::RESULT), this,
                               [this](const EndpointFinderEvent &e) { gatewayFound(e.data); });
    // A failed lookup shows nothing: the meeting stays unnamed and Join disabled.
    const JoinEdition &edition = m_form->edition();
    // Captions and the host section depend on the edition alone, so they can be set before the
    // gateway is known.
    lbl_MeetingCaption->setText(edition.meetingCaption);
    lbl_NameCaption->setText(edition.nameCaption);
    hostRow->setVisible(edition.hostSection);
    // What the form asks the web service goes to the account's gateway once
    // it is found, not to whatever gateway (if any) is in force now.
    m_form->open(false);
}

void MeetingJoin::gatewayFound(const QString &address)
{
    // Set before the account is fetched below, so that the request goes to this address.
    if (auto *a = app())
        a->setEndpoint(address);
    const amf::Value &meeting = m_form->meeting();
    // The name and domain are filled in only now, which ties their appearance to a gateway having
    // been found.
    lbl_MeetingName->setText(meeting.get(u"Meet_Name").toString());
    lbl_Domain->setText(meeting.get(u"Acc_Domain").toString());
    // The form is told of the gateway first and asked for the account second; accountAccepted()
    // continues when the answer is accepted.
    m_form->gatewayFound();
    m_form->fetchAccount();
}

void MeetingJoin::accountAccepted(const amf::Value &account)
{
    meetingApp_Tellarion_Android *a = app();
    if (!a)
        return;
    const amf::Value &meeting = m_form->meeting();
    const QString domain = meeting.get(u"Acc_Domain").toString();
    const QString meetingSkin = meeting.get(u"Skin_URL").toString();
    const QString accountSkin = account.get(u"Acc_SkinRelativeURL").toString();
    // The meeting's skin text is joined straight to the domain and so has to bring its own leading
    // slash, while the account's gets one here. "/skins/a" and "skins/a" give the same path after
    // the domain. An empty text gives an empty path, not a bare domain.
    a->s_meetingSkinPath = meetingSkin.isEmpty() ? QString() : QStringLiteral("http://") + domain + meetingSkin;
    a->s_domainSkinPath = accountSkin.isEmpty() ? QString() : QStringLiteral("http://") + domain + u'/' + accountSkin;
    a->o_accountSettings = account;
    a->s_ExitURL = account.get(u"Acc_HomePage").toString();
    // Announced after the paths, the account and the exit address are all stored, so that
    // listeners find the complete set.
    a->settingsChanged();
    const QDateTime when = MeetingListing::scheduled(meeting);
    if (when.isValid()) {
        const QString dateMask = account.get(u"Acc_DateMask").toString();
        const QString timeMask = account.get(u"Acc_TimeMask").toString();
        // The account's masks decide how the date is written; each falls back on its own, so an
        // account with only a date mask still gets the default time format.
        lbl_Date->setText(shell::DateUtils::formatDateTime(when, dateMask.isEmpty() ? QStringLiteral("MM/DD/YYYY") : dateMask,
                                                           timeMask.isEmpty() ? QStringLiteral("L:NN A") : timeMask));
    }
    // An unreadable date leaves the label as it was. If that is empty the row stays hidden, as it
    // does in editions that show no date.
    dateRow->setVisible(m_form->edition().dateShown && !lbl_Date->text().isEmpty());
    // Reads nothing from this method directly: the skin paths and the account have to be stored in
    // the application before this call.
    a->loadSkin();
    if (a->autoJoinMeeting) {
        // Cleared before the join, so the automatic attempt is made once and a form opened later
        // waits for the user.
        a->autoJoinMeeting = false;
        m_form->join();
    }
}

// Redraws the whole form from the form object's state. It is run for each change and again when a
// field is marked, so it has to give the same result when repeated and must not write typed text
// back into the fields.
void MeetingJoin::refresh()
{
    if (!m_form)
        return;
    setTitle(m_form->title());
    emailRow->setVisible(m_form->emailRowShown());
    passwordRow->setVisible(m_form->passwordRowShown());
    lbl_PasswordCaption->setText(m_form->passwordCaption());
    recordingRow->setVisible(m_form->recordingNoticeShown());
    // The licence is set again only when its text differs from the one shown. Doing it at each
    // change would measure and lay it out anew and lose the reader's place while typing.
    if (m_form->licenceShown() && m_shownLicence != m_form->licenceHtml()) {
        m_shownLicence = m_form->licenceHtml();
        tb_Licence->setLicence(m_shownLicence);
    }
    licenceRow->setVisible(m_form->licenceShown());
    cb_Licence->setVisible(m_form->licenceBoxShown());
    btn_Join->setEnabled(m_form->joinEnabled());
    btn_Register->setVisible(m_form->registrationMode());
    // Registering needs the form's consent and an idle form.
    btn_Register->setEnabled(m_form->registerEnabled() && !m_form->busy());
    joinRow->setEnabled(!m_form->busy());
    busy->setVisible(m_form->busy());
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        const bool marked = m_form->isMarked(it.key());
        it.value()->setText(m_form->errorText(it.key()));
        it.value()->setVisible(marked);
        QWidget *f = m_fields.value(it.key());
        f->setToolTip(m_form->errorText(it.key()));
        // Only line edits get the red border; a marked licence box shows just its error text and
        // tool tip. An empty style removes the border once the mark is gone.
        f->setStyleSheet(marked && qobject_cast<QLineEdit *>(f) ? QStringLiteral("border: 2px solid #FF0000;") : QString());
    }
}

void MeetingJoin::fieldMarked(Field f)
{
    // Comes first, so that the error text is shown and the row's visibility is current before the
    // checks and measurements below.
    refresh();
    QWidget *w = m_fields.value(f);
    // A field in a hidden row cannot take the focus or be scrolled to. Visibility is tested
    // relative to this view, so a hidden row counts although the field itself was never hidden.
    if (!w || !w->isVisibleTo(this))
        return;
    w->setFocus(Qt::OtherFocusReason);
    QWidget *content = scroller->widget();
    // The field sits inside nested rows, so its own y value would be relative to its row; the
    // scroll bar counts from the top of the content.
    const int top = w->mapTo(content, QPoint(0, 0)).y();
    QScrollBar *bar = scroller->verticalScrollBar();
    bar->setValue(scrollTarget(content->height(), scroller->viewport()->height(), top, w->height(), bar->value()));
}

// Works on plain numbers, without widgets. The current value is used only when the content fits
// and there is nothing to scroll.
int MeetingJoin::scrollTarget(int contentHeight, int visibleHeight, int fieldTop, int fieldHeight, int current)
{
    if (contentHeight <= visibleHeight)
        return current;
    // The largest useful scroll value, with the content's last line at the bottom: 2000 high with
    // 400 visible gives 1600.
    const int end = contentHeight - visibleHeight;
    // A field starting within the first screenful goes with the top of the form, so its caption
    // and the heading rows stay in sight.
    if (fieldTop < visibleHeight)
        return 0;
    if (fieldTop >= contentHeight - 2 * visibleHeight)
        return end;
    // Puts the middle of the field in the middle of the visible part. With content 2000, visible
    // 400, top 900 and height 40 this is 900 + 20 - 200 = 720, so 720 to 1120 is visible around
    // the field's middle at 920.
    return std::clamp(fieldTop + fieldHeight / 2 - visibleHeight / 2, 0, end);
}

// Lets Enter do no more than a click could: nothing happens while joining is not allowed or the
// form is busy.
void MeetingJoin::joinByEnter()
{
    if (btn_Join->isEnabled() && joinRow->isEnabled())
        m_form->join();
}

void MeetingJoin::handOver(const MeetingJoinForm::JoinRequest &r)
{
    meetingApp_Tellarion_Android *a = app();
    if (!a)
        return;
    auto *joiner = new MeetingJoiner(*a, r.domain, r.userName, r.meetingId, r.password, r.email);
    // The joiner outlives the form when the join goes on; when it stops
    // short, the form (if still shown) takes joins again.
    connect(joiner, &MeetingJoiner::stopped, this, [this](const QString &text) {
        if (m_form)
            m_form->release(text);
    });
    // The host part is set after the stop signal is connected and before join(), so the joiner
    // starts with complete data and a stop during the call is still heard.
    joiner->setHost(r.host);
    joiner->join();
}

void MeetingJoin::openRegistration()
{
    // Needs a navigator to push the next screen and a form to take the meeting from.
    if (!navigator() || !m_form)
        return;
    // The record carries the meeting and the e-mail address as typed so far, so the next screen
    // can use them. "showBack" is the same key this view reads to decide on its own Back button.
    navigator()->pushView(QString::fromLatin1(kRegisterView),
                          amf::Value::record({{"showBack", true}, {"meeting", m_form->meeting()}, {"email", ti_Email->text()}}));
}

void MeetingJoin::resizeEvent(QResizeEvent *e)
{
    // The base class handles the new size first; the column is then fitted to the width.
    ui::View::resizeEvent(e);
    layOut();
}

void MeetingJoin::layOut()
{
    const int screen = width();
    // The fields stop growing at kMaxFieldWidth, and on a screen narrower than the margin their
    // width is held at 0 instead of going negative.
    m_fieldWidth = std::max(0, std::min(kMaxFieldWidth, screen - kMargin));
    // Adds the margin back for the column, but never beyond the screen, because the scroller has
    // no horizontal bar to reach what would stick out.
    column->setFixedWidth(std::min(m_fieldWidth + kMargin, screen));
}

} // namespace entry
