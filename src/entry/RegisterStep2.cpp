/*
 * Builds the registration form in code and drives it from loading to confirmation. viewAdded
 * creates m_form from the pushed data, asks the server for the fields and fills in the details;
 * fieldsArrived then adds the rows. submit sends the answers, registered stores the new registrant
 * id and has the receipt mailed, and confirmPayment either finishes at once or waits for payment.
 * The splash doubles as the busy state: steps that wait show it, steps that hand control back to
 * the user hide it. confirmRegistration is where the free, paying and already paid paths meet.
 */
#include "RegisterStep2.h"

#include "FormWidgets.h"
#include "MeetingJoiner.h"
#include "ResultGuard.h"
#include "WebFetch.h"
#include "keychain/Keychain.h"
#include "shell/ApplicationLink.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/DateUtils.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/BusyIndicator.h"
#include "ui/ViewNavigator.h"
#include "ui/WebView.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace entry {

namespace {
const QString kService = QStringLiteral("meeting.Registration");
constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;
constexpr int kLogoWidth = 400, kLogoHeight = 120;

meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

// Names and answers come from the server and the user.
using forms::plainLabel;

QLabel *boldLabel(const QString &name, QWidget *parent, const QString &text)
{
    QLabel *l = plainLabel(name, parent, text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A caption and its value on one row.
QWidget *detailRow(const QString &name, QWidget *parent, const char *caption, QLabel *value)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(boldLabel(QString(), row, QString::fromLatin1(caption)), 0, Qt::AlignTop);
    // The value label was made under another parent. Moving it into the row makes hiding the row,
    // as showDetails does for an empty call-in number, take caption and value away together.
    value->setParent(row);
    h->addWidget(value, 1);
    return row;
}
} // namespace

RegisterStep2::RegisterStep2() : ui::View(QString::fromLatin1(kClassName))
{
    setTitle(QStringLiteral("Registration"));
    build();
}

RegisterStep2::~RegisterStep2()
{
    // viewRemoved closes the browser too; doing it here as well covers a view destroyed without
    // having been removed first. The two can follow each other, so closeBrowser has to bear being
    // called twice.
    closeBrowser();
}

void RegisterStep2::build()
{
    btn_Back = new QPushButton(QStringLiteral("Back"), this);
    btn_Back->setObjectName(QStringLiteral("btn_Back"));
    done_btn = new QPushButton(QStringLiteral("Done"), this);
    done_btn->setObjectName(QStringLiteral("done_btn"));
    done_btn->hide();
    close_btn = new QPushButton(QStringLiteral("Close"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->hide();
    setNavigationContent({btn_Back});
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        // Back means two things here. With m_checkout set it only closes the checkout and leaves
        // the form in place; otherwise it pops this view off the navigator.
        if (m_checkout) {
            closeBrowser();
            return;
        }
        if (navigator())
            navigator()->popView();
    });
    connect(done_btn, &QPushButton::clicked, this, [this] {
        closeBrowser();
        confirmRegistration();
    });
    connect(close_btn, &QPushButton::clicked, this, [this] {
        closeBrowser();
        exitToFirstScreen();
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroller = forms::scroller(this);
    outer->addWidget(scroller);
    content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    scroller->setWidget(content);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 12, 20, 12);
    col->setSpacing(6);

    img_Logo = new QLabel(content);
    img_Logo->setObjectName(QStringLiteral("img_Logo"));
    img_Logo->hide();
    col->addWidget(img_Logo, 0, Qt::AlignLeft);
    lbl_Heading = boldLabel(QStringLiteral("lbl_Heading"), content, QStringLiteral("Register for this meeting"));
    col->addWidget(lbl_Heading);
    lbl_Host = plainLabel(QStringLiteral("lbl_Host"), content);
    lbl_Meeting = plainLabel(QStringLiteral("lbl_Meeting"), content);
    lbl_Date = plainLabel(QStringLiteral("lbl_Date"), content);
    lbl_CallIn = plainLabel(QStringLiteral("lbl_CallIn"), content);
    lbl_AttendeeCode = plainLabel(QStringLiteral("lbl_AttendeeCode"), content);
    col->addWidget(detailRow(QStringLiteral("hostRow"), content, RegistrationForm::kHostCaption, lbl_Host));
    col->addWidget(detailRow(QStringLiteral("meetingRow"), content, RegistrationForm::kMeetingCaption, lbl_Meeting));
    col->addWidget(detailRow(QStringLiteral("dateRow"), content, RegistrationForm::kDateCaption, lbl_Date));
    callInRow = detailRow(QStringLiteral("callInRow"), content, "Call-in number: ", lbl_CallIn);
    attendeeRow = detailRow(QStringLiteral("attendeeRow"), content, "Attendee code: ", lbl_AttendeeCode);
    col->addWidget(callInRow);
    col->addWidget(attendeeRow);

    pBox = new QWidget(content);
    pBox->setObjectName(QStringLiteral("pBox"));
    auto *p = new QVBoxLayout(pBox);
    p->setContentsMargins(0, 8, 0, 8);
    p->addWidget(boldLabel(QString(), pBox, QStringLiteral("Registration fee")));
    lbl_Charge = plainLabel(QStringLiteral("lbl_Charge"), pBox);
    lbl_PayInstruction = plainLabel(QStringLiteral("lbl_PayInstruction"), pBox);
    p->addWidget(lbl_Charge);
    p->addWidget(lbl_PayInstruction);
    col->addWidget(pBox);

    customFields_vg = new QWidget(content);
    customFields_vg->setObjectName(QStringLiteral("customFields_vg"));
    m_fieldsLayout = new QVBoxLayout(customFields_vg);
    m_fieldsLayout->setContentsMargins(0, 8, 0, 0);
    m_fieldsLayout->setSpacing(4);
    col->addWidget(customFields_vg);

    reminder_hg = new QWidget(content);
    reminder_hg->setObjectName(QStringLiteral("reminder_hg"));
    auto *r = new QHBoxLayout(reminder_hg);
    r->setContentsMargins(0, 4, 0, 4);
    emailReminder_chk = new QCheckBox(QStringLiteral("Send me a reminder e-mail, hours before:"), reminder_hg);
    emailReminder_chk->setObjectName(QStringLiteral("emailReminder_chk"));
    reminderHours_ti = new QLineEdit(QStringLiteral("8"), reminder_hg);
    reminderHours_ti->setObjectName(QStringLiteral("reminderHours_ti"));
    reminderHours_ti->setMaximumWidth(80);
    reminderHours_ti->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    r->addWidget(emailReminder_chk);
    r->addWidget(reminderHours_ti);
    r->addStretch();
    col->addWidget(reminder_hg);

    submit_hg = new QWidget(content);
    submit_hg->setObjectName(QStringLiteral("submit_hg"));
    auto *s = new QHBoxLayout(submit_hg);
    s->setContentsMargins(0, 8, 0, 8);
    btn_Submit = new QPushButton(QStringLiteral("Register"), submit_hg);
    btn_Submit->setObjectName(QStringLiteral("btn_Submit"));
    submit_lbl = plainLabel(QStringLiteral("submit_lbl"), submit_hg);
    submit_lbl->setStyleSheet(QStringLiteral("color: #C00000;"));
    s->addWidget(btn_Submit, 0, Qt::AlignTop);
    s->addWidget(submit_lbl, 1);
    col->addWidget(submit_hg);
    col->addStretch();
    connect(btn_Submit, &QPushButton::clicked, this, &RegisterStep2::submit);

    splash_box = new QWidget(this);
    splash_box->setObjectName(QStringLiteral("splash_box"));
    auto *sp = new QVBoxLayout(splash_box);
    sp->addStretch();
    auto *spinner = new ui::BusyIndicator(splash_box);
    sp->addWidget(spinner, 0, Qt::AlignHCenter);
    lbl_Splash = plainLabel(QStringLiteral("lbl_Splash"), splash_box);
    lbl_Splash->setAlignment(Qt::AlignHCenter);
    sp->addWidget(lbl_Splash);
    sp->addStretch();
    outer->addWidget(splash_box);
    splash_box->hide();
}

bool RegisterStep2::isBusy() const
{
    // The splash is the busy flag; no separate one is kept. isVisibleTo asks whether it would show
    // if this view were shown, so the answer holds even while the view itself is off screen.
    return splash_box->isVisibleTo(this);
}

void RegisterStep2::showSplash(bool shown, const QString &text)
{
    lbl_Splash->setText(text);
    splash_box->setVisible(shown);
    scroller->setVisible(!shown);
}

void RegisterStep2::viewAdded()
{
    const amf::Value &d = data();
    // Without a record there is no m_form, and submit gives up on that. m_form has to exist before
    // the request goes out, since fieldsArrived uses it unchecked.
    if (!d.isRecord())
        return;
    m_form = std::make_unique<RegistrationForm>(d);
    showSplash(true, QStringLiteral("Loading the registration form…"));
    AMFRemote::call(QString(), kService, QStringLiteral("getRegistrationFields"),
                    guarded(this, [this](const AMFResultEvent &e) { fieldsArrived(e.result); }),
                    {d.get(u"meeting").get(u"Meet_ID")});
    showDetails();
}

void RegisterStep2::viewRemoved()
{
    closeBrowser();
    delete m_paymentLoader;
}

void RegisterStep2::showDetails()
{
    meetingApp_Tellarion_Android *a = app();
    const bool secure = !a || !a->o_userSettings.contains(u"usessl") || a->o_userSettings.get(u"usessl").toBool();
    loadLogo(m_form->logoAddress(secure));
    lbl_Host->setText(m_form->hostName());
    lbl_Meeting->setText(m_form->meetingName());
    // Kept as text so that the receipt built in registered() carries the same date, in the
    // device's time zone, that the user saw on screen.
    m_dateShown = m_form->dateText(shell::DateUtils::deviceZone());
    lbl_Date->setText(m_dateShown);
    lbl_CallIn->setText(m_form->callInNumber());
    callInRow->setVisible(!m_form->callInNumber().isEmpty());
    lbl_AttendeeCode->setText(m_form->attendeeCode());
    attendeeRow->setVisible(!m_form->attendeeCode().isEmpty());
    if (m_form->charges()) {
        lbl_Charge->setText(m_form->chargeAmount());
        lbl_PayInstruction->setText(QString::fromLatin1(RegistrationForm::kPayInstruction));
        btn_Submit->setText(QStringLiteral("Pay Now"));
    } else {
        pBox->hide();
    }
}

void RegisterStep2::loadLogo(const QString &address)
{
    if (address.isEmpty())
        return;
    auto *fetch = new WebFetch(this);
    connect(fetch, &WebFetch::done, this, [this, fetch] {
        // Scheduled before the checks so that each early return still frees the fetch. deleteLater
        // waits for the event loop, so the response can still be read below.
        fetch->deleteLater();
        if (!fetch->ok() || fetch->response().status / 100 != 2)
            return;
        // QBuffer keeps a pointer to bytes rather than a copy, so bytes has to live as long as the
        // reader.
        QByteArray bytes = fetch->response().body;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // In megabytes, and static in Qt: the limit then holds for other image readers in the
        // process too.
        reader.setAllocationLimit(64);
        // The size is asked for before decoding, so a small file that unpacks to a huge picture is
        // dropped early. The cap is 16,777,216 pixels, which at 4 bytes each is 64 MiB, in line
        // with the allocation limit. The product is taken in qint64 because two int sides could
        // overflow.
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > 16LL * 1024 * 1024)
            return;
        // Only shrinks. A 1600 by 240 logo exceeds 400 by 120 and becomes 400 by 60; a 300 by 100
        // one is left alone.
        if (size.width() > kLogoWidth || size.height() > kLogoHeight)
            reader.setScaledSize(size.scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            return;
        img_Logo->setPixmap(QPixmap::fromImage(image));
        img_Logo->show();
    });
    fetch->start("GET", QUrl(address), {}, {}, kMaxLogoBytes);
}

void RegisterStep2::fieldsArrived(const amf::Value &rows)
{
    if (!m_form->showsReminder(app() ? app()->o_accountSettings : amf::Value::record())) {
        emailReminder_chk->setChecked(false);
        reminder_hg->hide();
    }
    if (m_form->alreadyPaid()) {
        // Registered and paid, confirmed by the e-mail step: nothing to fill in.
        showSplash(false);
        confirmRegistration();
        return;
    }
    if (m_form->showsFields()) {
        for (const RegField &f : RegistrationForm::fields(rows))
            addField(f);
    }
    showSplash(false);
}

// Builds one row of caption, input and hidden error label. A text field gets a line edit, radio
// and check fields get a list of options, and another type gets neither.
void RegisterStep2::addField(const RegField &f)
{
    meetingApp_Tellarion_Android *a = app();
    FieldWidgets w;
    w.field = f;
    w.row = new QWidget(customFields_vg);
    w.row->setObjectName(QStringLiteral("field_") + f.id);
    auto *v = new QVBoxLayout(w.row);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(2);
    const QString caption = f.name + (f.required ? QStringLiteral("*:") : QStringLiteral(":"));
    QLabel *cap = f.required ? boldLabel(QString(), w.row, caption) : plainLabel(QString(), w.row, caption);
    v->addWidget(cap);
    w.error = plainLabel(QStringLiteral("err_") + f.id, w.row, QString::fromLatin1(RegistrationForm::kFieldError));
    w.error->setStyleSheet(QStringLiteral("color: #C00000;"));
    w.error->hide();
    if (f.type == QLatin1String("text")) {
        w.input = new QLineEdit(w.row);
        w.input->setObjectName(QStringLiteral("ti_field_") + f.id);
        v->addWidget(w.input);
        // For text fields the ids 0 to 3 have fixed meanings: e-mail, phone, full name and
        // password. remember() stores the answers under the same ids, so both places have to
        // change together.
        if (f.id == QLatin1String("0")) {
            w.input->setText(m_form->email());
            w.input->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        } else if (f.id == QLatin1String("1") && a) {
            w.input->setText(a->o_userSettings.get(u"phone").toString());
        } else if (f.id == QLatin1String("2") && a) {
            w.input->setText(a->o_userSettings.get(u"fullName").toString());
        } else if (f.id == QLatin1String("3")) {
            w.input->setEchoMode(QLineEdit::Password);
            if (a && a->keychain()) {
                // The keychain answers through a callback, by which time the input may be gone or
                // already typed in. QPointer covers the first case and the isEmpty test the
                // second, so a stored password does not replace the user's own text.
                a->keychain()->read(QStringLiteral("password"), [input = QPointer<QLineEdit>(w.input)](auto secret) {
                    if (input && secret.ok() && secret.value() && input->text().isEmpty())
                        input->setText(*secret.value());
                }, this);
            }
        }
    } else if (f.type == QLatin1String("radio") || f.type == QLatin1String("check")) {
        w.optionList = new QWidget(w.row);
        w.optionList->setObjectName(QStringLiteral("options_") + f.id);
        auto *o = new QVBoxLayout(w.optionList);
        o->setContentsMargins(8, 0, 0, 0);
        if (f.type == QLatin1String("radio"))
            w.group = new QButtonGroup(w.optionList);
        for (int i = 0; i < f.options.size(); ++i) {
            if (w.group) {
                auto *b = new QRadioButton(f.options[i], w.optionList);
                // The option's index becomes the button id, so checkedId() in submit gives the
                // position in f.options, or -1 when nothing is chosen. Ids left to Qt would be
                // negative numbers starting at -2.
                w.group->addButton(b, i);
                o->addWidget(b);
            } else {
                auto *b = new QCheckBox(f.options[i], w.optionList);
                w.boxes.append(b);
                o->addWidget(b);
            }
        }
        v->addWidget(w.optionList);
    }
    v->addWidget(w.error);
    m_fieldsLayout->addWidget(w.row);
    // The repeat of the password is a row of its own and no entry in m_fields. submit passes its
    // text on separately, which keeps m_fields in step with the form's field list. It starts empty
    // even when the keychain fills in the password.
    if (f.type == QLatin1String("text") && f.id == QLatin1String("3")) {
        auto *verifyRow = new QWidget(customFields_vg);
        verifyRow->setObjectName(QStringLiteral("verifyRow"));
        auto *vv = new QVBoxLayout(verifyRow);
        vv->setContentsMargins(0, 2, 0, 2);
        vv->addWidget(boldLabel(QString(), verifyRow, QStringLiteral("Verify Password*:")));
        verifyPassword_ti = new QLineEdit(verifyRow);
        verifyPassword_ti->setObjectName(QStringLiteral("verifyPassword_ti"));
        verifyPassword_ti->setEchoMode(QLineEdit::Password);
        vv->addWidget(verifyPassword_ti);
        m_verifyError = plainLabel(QStringLiteral("err_verify"), verifyRow, QString::fromLatin1(RegistrationForm::kFieldError));
        m_verifyError->setStyleSheet(QStringLiteral("color: #C00000;"));
        m_verifyError->hide();
        vv->addWidget(m_verifyError);
        m_fieldsLayout->addWidget(verifyRow);
    }
    // Appended in the order the fields come in. submit builds its inputs in this order, and
    // failedField is an index into this list.
    m_fields.append(w);
}

void RegisterStep2::submit()
{
    if (!m_form || isBusy())
        return;
    // A registrant id means the registration itself is done, be it earlier or in this view through
    // registered(). A further tap goes on to payment and sends no second registerUser.
    if (m_form->registrantId() != 0) {
        confirmPayment();
        return;
    }
    submit_lbl->clear();
    // Each field yields one input at the same position, with just the part filled in that its type
    // has. Three check boxes with the second ticked give ticked = {false, true, false}. Old error
    // marks are cleared on the way.
    QList<RegFieldInput> inputs;
    for (const FieldWidgets &w : m_fields) {
        RegFieldInput in;
        if (w.input)
            in.text = w.input->text();
        if (w.group)
            in.chosen = w.group->checkedId();
        for (QCheckBox *b : w.boxes)
            in.ticked.append(b->isChecked());
        inputs.append(in);
        w.error->hide();
    }
    if (m_verifyError)
        m_verifyError->hide();
    // No value means no reminder. With the box ticked the text goes on as typed, even an empty
    // one, for m_form->submit to judge.
    std::optional<QString> hours;
    if (reminder_hg->isVisibleTo(content) && emailReminder_chk->isChecked())
        hours = reminderHours_ti->text();
    // Minutes to add to local time to reach UTC, so the sign is the reverse of Qt's. At UTC-5
    // offsetFromUtc() is -18000 seconds and this gives 300; at UTC+2 it gives -120.
    const int tzOffset = -shell::DateUtils::now().offsetFromUtc() / 60;
    const RegistrationForm::Submission s =
        m_form->submit(m_fields.isEmpty() ? QList<RegField>{} : [this] {
            QList<RegField> fs;
            for (const FieldWidgets &w : m_fields)
                fs.append(w.field);
            return fs;
        }(), inputs, verifyPassword_ti ? verifyPassword_ti->text() : QString(), hours, tzOffset);
    // Done before the failure check, so values handed back in s.remembered are kept even when a
    // field fails. It also updates the e-mail address that registered() later has the receipt
    // mailed to.
    remember(s.remembered);
    if (s.failedField) {
        markFailure(s);
        return;
    }
    showSplash(true, QStringLiteral("Registering…"));
    // Copied out because the reply can come after s has gone out of scope.
    const auto receiptRows = s.receipt;
    AMFRemote::call(QString(), kService, QStringLiteral("registerUser"),
                    guarded(this, [this, receiptRows](const AMFResultEvent &e) { registered(e.result, receiptRows); }),
                    {data().get(u"meeting").get(u"Meet_ID"), s.record});
}

void RegisterStep2::remember(const QList<std::pair<QString, QString>> &values)
{
    meetingApp_Tellarion_Android *a = app();
    for (const auto &[id, value] : values) {
        if (id == QLatin1String("0"))
            m_form->setEmail(value);
        if (!a)
            continue;
        if (id == QLatin1String("1"))
            a->setUserSetting(QStringLiteral("phone"), value);
        else if (id == QLatin1String("2"))
            a->setUserSetting(QStringLiteral("fullName"), value);
        else if (id == QLatin1String("3"))
            a->setUserSetting(QStringLiteral("password"), value); // a protected key: the keychain only
    }
}

void RegisterStep2::markFailure(const RegistrationForm::Submission &s)
{
    submit_lbl->setText(s.message);
    // failedField must be set here. It indexes m_fields, which works because submit passed the
    // fields in that order. Focus goes to the repeated password if that failed, else to the option
    // list or the line edit; a field with neither still shows its error label.
    const FieldWidgets &w = m_fields[*s.failedField];
    QWidget *target = s.failedOnVerify && verifyPassword_ti ? static_cast<QWidget *>(verifyPassword_ti)
                      : w.optionList ? w.optionList
                                     : static_cast<QWidget *>(w.input);
    (s.failedOnVerify && m_verifyError ? m_verifyError : w.error)->show();
    if (target) {
        target->setFocus();
        scroller->ensureWidgetVisible(target);
    }
}

void RegisterStep2::registered(const amf::Value &answer, const QList<std::pair<QString, QString>> &receiptRows)
{
    // Without an id the form comes back with what the user typed still in it, and since no
    // registrant id was stored, the next tap tries the registration again.
    const auto id = RegistrationForm::registeredId(answer);
    if (!id) {
        showSplash(false);
        submit_lbl->setText(QString::fromLatin1(RegistrationForm::kFailed));
        return;
    }
    m_form->setRegistrantId(*id);
    meetingApp_Tellarion_Android *a = app();
    const QString fullName = a ? a->o_userSettings.get(u"fullName").toString() : QString();
    const QString receipt = m_form->receipt(receiptRows, m_dateShown, fullName);
    showSplash(true, QStringLiteral("Sending your confirmation…"));
    // The content of the mailer's reply is not looked at: the registration already stands and its
    // id is stored, so the flow goes on to payment.
    AMFRemote::call(QString(), kService, QStringLiteral("confirmationMailer"),
                    guarded(this, [this](const AMFResultEvent &) { confirmPayment(); }),
                    {receipt, m_form->email(), data().get(u"meeting").get(u"Meet_ID")});
}

void RegisterStep2::confirmPayment()
{
    // A meeting without a charge is finished here. Otherwise the splash stays up with Done in the
    // bar, which closes the checkout and shows the confirmation.
    if (!m_form->charges()) {
        confirmRegistration();
        return;
    }
    showSplash(true, QStringLiteral("Waiting for your payment…"));
    showBarButton(done_btn);
    authorizePayment();
}

void RegisterStep2::confirmRegistration()
{
    showSplash(false);
    // Several paths end here, among them Done, an already paid registrant and a free meeting. The
    // flag keeps a second call from adding the label and buttons below again.
    if (m_confirmed)
        return;
    m_confirmed = true;
    lbl_Heading->setText(QString::fromLatin1(RegistrationForm::kHeadingConfirmed));
    for (QWidget *w : {customFields_vg, reminder_hg, submit_hg})
        w->hide();
    auto *col = static_cast<QVBoxLayout *>(content->layout());
    lbl_Confirmation = plainLabel(QStringLiteral("lbl_Confirmation"), content,
                                  QString::fromLatin1(RegistrationForm::kConfirmationText));
    lbl_Confirmation->setContentsMargins(0, 12, 0, 0);
    // build() leaves 12 items in the column with the stretch last, so the label goes in at index
    // 11 and pushes the stretch to 12. The buttons then go in at 12, below the label and still
    // above the stretch.
    col->insertWidget(col->count() - 1, lbl_Confirmation);
    auto *buttons = new QWidget(content);
    buttons->setObjectName(QStringLiteral("confirmButtons"));
    auto *h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 8, 0, 8);
    btn_JoinMeeting = new QPushButton(QStringLiteral("Join Meeting"), buttons);
    btn_JoinMeeting->setObjectName(QStringLiteral("btn_JoinMeeting"));
    btn_Exit = new QPushButton(QStringLiteral("Exit"), buttons);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    h->addWidget(btn_JoinMeeting);
    h->addWidget(btn_Exit);
    h->addStretch();
    col->insertWidget(col->count() - 1, buttons);
    lbl_Confirmation->show();
    buttons->show();
    connect(btn_JoinMeeting, &QPushButton::clicked, this, &RegisterStep2::joinMeeting);
    connect(btn_Exit, &QPushButton::clicked, this, &RegisterStep2::exitToFirstScreen);
    showBarButton(close_btn);
}

void RegisterStep2::joinMeeting()
{
    meetingApp_Tellarion_Android *a = app();
    if (!a || !a->navigator())
        return;
    if (a->o_MediaServer)
        a->leaveRunningMeeting();
    // The join form asks for the address just registered: it is there already.
    if (a->o_AppLink)
        a->o_AppLink->setEmail(m_form->email());
    // The lookup and the navigator are fetched while this view is still on the stack. popAll takes
    // it off, and no member of this object is used after that.
    const amf::Value lookup = amf::Value::record(
        {{"domain", m_form->accountDomain()}, {"meeting", data().get(u"meeting").get(u"Meet_ID")}});
    ui::ViewNavigator *nav = a->navigator();
    nav->popAll();
    nav->pushView(QString::fromLatin1(meetingApp_Tellarion_Android::kMeetingLoadingView), lookup);
}

void RegisterStep2::exitToFirstScreen()
{
    meetingApp_Tellarion_Android *a = app();
    if (!a)
        return;
    // The address is handed over before closeApplication, so the app link already has it when
    // closing begins.
    if (a->o_AppLink)
        a->o_AppLink->setEmail(m_form->email());
    a->closeApplication();
}

void RegisterStep2::showBarButton(QPushButton *button)
{
    // The bar shows what it hosts: only the one button wanted now.
    done_btn->setVisible(button == done_btn);
    close_btn->setVisible(button == close_btn);
    // A null button hides both and leaves the action bar empty.
    setActionContent(button ? QList<QWidget *>{button} : QList<QWidget *>{});
}

bool RegisterStep2::shows(const QPushButton *button) const
{
    // The cast only lets a const pointer be compared with the list's entries; the button is not
    // changed.
    return actionContent().contains(const_cast<QPushButton *>(button));
}

void RegisterStep2::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    // The checkout view has to be placed again whenever this view changes size; the base class
    // handles the event first.
    placeCheckoutView();
}

} // namespace entry
