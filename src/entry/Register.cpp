/*
 * Runs the e-mail step of a registration: it fetches the registration data, has the service check
 * the typed address and opens the form view. The view makes the calls and shows the outcome, while
 * m_step decides what each answer means. The order is initRegData, checkEmail, confirmEmail if the
 * step asks for it, and then act(). While m_loading is set submit() does nothing; dataArrived()
 * clears it.
 */
#include "Register.h"

#include "FormWidgets.h"
#include "MeetingJoiner.h"
#include "ResultGuard.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/BusyIndicator.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace entry {

namespace {
const QString kService = QStringLiteral("meeting.Registration");
}

Register::Register() : ui::View(QString::fromLatin1(kClassName))
{
    setTitle(QStringLiteral("Registration"));
    btn_Back = forms::backButton(this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(8);
    lbl_Caption = forms::plainLabel(QStringLiteral("lbl_Caption"), this,
                                    QStringLiteral("Enter the e-mail address to register for this meeting:"));
    ti_Email = new QLineEdit(this);
    ti_Email->setObjectName(QStringLiteral("ti_Email"));
    ti_Email->setPlaceholderText(QStringLiteral("Your e-mail address"));
    btn_Submit = new QPushButton(QStringLiteral("Continue"), this);
    btn_Submit->setObjectName(QStringLiteral("btn_Submit"));
    busy = new ui::BusyIndicator(this);
    busy->setObjectName(QStringLiteral("busy"));
    col->addWidget(lbl_Caption);
    col->addWidget(ti_Email);
    col->addWidget(btn_Submit, 0, Qt::AlignLeft);
    col->addWidget(busy, 0, Qt::AlignHCenter);
    col->addStretch();

    connect(btn_Submit, &QPushButton::clicked, this, &Register::submit);
    // The Return key works whatever the button's state, so that is tested here: submit() itself
    // looks only at m_loading and would send an empty address.
    connect(ti_Email, &QLineEdit::returnPressed, this, [this] {
        if (btn_Submit->isEnabled() && btn_Submit->isVisible())
            submit();
    });
    connect(ti_Email, &QLineEdit::textChanged, this, &Register::refresh);
    showForm(false);
}

void Register::viewAdded()
{
    const amf::Value &d = data();
    // Without a record there is no meeting to ask about, so no call goes out.
    if (!d.isRecord())
        return;
    if (d.get(u"showBack").toBool())
        setNavigationContent({btn_Back});
    // act() stores the submitted address under this key, so it is filled in again when the view is
    // shown from the same data.
    ti_Email->setText(d.get(u"email").toString());
    const amf::Value &meeting = d.get(u"meeting");
    AMFRemote::call(QString(), kService, QStringLiteral("initRegData"),
                    guarded(this, [this](const AMFResultEvent &e) { dataArrived(e.result); }),
                    {meeting.get(u"Acc_Domain"), meeting.get(u"Meet_ID")});
}

void Register::showForm(bool shown)
{
    lbl_Caption->setVisible(shown);
    ti_Email->setVisible(shown);
    btn_Submit->setVisible(shown);
    busy->setVisible(!shown);
    refresh();
}

void Register::refresh()
{
    // Trimmed for this test only: blanks alone keep the button off, but submit() sends the text
    // untrimmed.
    btn_Submit->setEnabled(!m_loading && !ti_Email->text().trimmed().isEmpty());
}

void Register::dataArrived(const amf::Value &registration)
{
    m_step.setRegistrationData(registration);
    // Takes back the id that act() noted at an earlier submit. This comes before m_loading is
    // cleared, so the step has it by the time a submit can get through.
    m_step.restoreRememberedUserId(RegisterStep::wholeNumber(data().get(u"regUserId")));
    m_loading = false;
    showForm(true);
    ti_Email->setFocus();
}

void Register::submit()
{
    if (m_loading)
        return;
    // No format check here: the address goes as typed. A fault leaves the
    // step as it is, ready for another submit.
    const QString email = ti_Email->text();
    // The address is captured by value, so the answer is handled with the one that was sent even
    // if the field has changed meanwhile.
    AMFRemote::call(QString(), kService, QStringLiteral("checkEmail"),
                    guarded(this, [this, email](const AMFResultEvent &e) { checked(email, e.result); }),
                    {data().get(u"meeting").get(u"Meet_ID"), email});
}

void Register::checked(const QString &email, const amf::Value &answer)
{
    // ConfirmEmail is the one outcome that needs a second request; the others go straight to
    // act().
    const RegisterStep::Outcome o = m_step.emailChecked(answer);
    if (o.kind == RegisterStep::Outcome::Kind::ConfirmEmail) {
        AMFRemote::call(QString(), kService, QStringLiteral("confirmEmail"),
                        guarded(this, [this, email](const AMFResultEvent &e) { confirmed(email, e.result); }),
                        {data().get(u"meeting").get(u"Meet_ID"), email});
        return;
    }
    act(o, email);
}

void Register::confirmed(const QString &email, const amf::Value &answer)
{
    act(m_step.emailConfirmed(answer), email);
}

void Register::act(const RegisterStep::Outcome &outcome, const QString &email)
{
    // A popup leaves the form and its data as they are, so the user can change the address and
    // submit again.
    if (outcome.kind == RegisterStep::Outcome::Kind::Popup) {
        if (auto *a = meetingApp_Tellarion_Android::instance())
            MeetingJoiner::showError(*a, outcome.message);
        return;
    }
    if (!navigator())
        return;
    amf::Value d = data();
    d.set(QStringLiteral("email"), email);
    // Ids travel as double, the number type of AMF, which holds whole numbers exactly up to 2^53.
    d.set(QStringLiteral("regUserId"), double(m_step.rememberedUserId()));
    setData(d);
    amf::Value formData = amf::Value::record({{"email", email},
                                              {"meeting", d.get(u"meeting")},
                                              {"regdata", m_step.registrationData()},
                                              {"userid", double(outcome.userid)}});
    // The key is present only for a paid outcome; otherwise it is absent, not false.
    if (outcome.paid)
        formData.set(QStringLiteral("paid"), true);
    navigator()->pushView(QString::fromLatin1(kFormView), formData);
}

} // namespace entry
