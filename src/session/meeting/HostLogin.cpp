/*
 * Shows a user name and password form and runs one login at a time against the media server.
 * logIn() closes the gate b_logInClosed, makes sure the status listener is attached and sends the
 * call; onStatus() opens the gate again and either grants host rights or shows the refusal.
 * detach() cuts the link to the endpoint and drops both callbacks, and the destructor runs it too,
 * so no listener outlives the widget.
 */
#include "HostLogin.h"

#include "session/FMSEndpoint.h"
#include "session/HostLoginDigest.h"
#include "session/MeetingEvent.h"
#include "shell/kv3/overlays/ErrorPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"

#include <QCryptographicHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv3::overlays {

using session::MeetingEvent;

QByteArray HostLogin::digest(const QString &userID, const QString &password)
{
    return session::hostLoginDigest(userID, password);
}

HostLogin::HostLogin(FMSEndpoint *endpoint, QWidget *parent) : QWidget(parent), m_endpoint(endpoint)
{
    setObjectName(QStringLiteral("HostLogin"));
    setFixedSize(kWidth, kHeight);
    // The background stays unfilled so that the parent shows through outside the rounded corners
    // drawn in paintEvent().
    setAutoFillBackground(false);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(30, 30, 30, 30);
    col->setSpacing(20);
    auto *heading = new QLabel(tr("Host login"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPixelSize(24);
    heading->setFont(hf);
    col->addWidget(heading);

    hostFields_hg = new QWidget(this);
    hostFields_hg->setObjectName(QStringLiteral("hostFields_hg"));
    auto *grid = new QGridLayout(hostFields_hg);
    grid->setContentsMargins(0, 0, 0, 0);
    hostUserName_lbl = new QLabel(tr("User name"), hostFields_hg);
    hostUserName_txt = new QLineEdit(hostFields_hg);
    hostUserName_txt->setObjectName(QStringLiteral("hostUserName_txt"));
    hostPassword_lbl = new QLabel(tr("Password"), hostFields_hg);
    hostPassword_txt = new QLineEdit(hostFields_hg);
    hostPassword_txt->setObjectName(QStringLiteral("hostPassword_txt"));
    hostPassword_txt->setEchoMode(QLineEdit::Password);
    grid->addWidget(hostUserName_lbl, 0, 0);
    grid->addWidget(hostUserName_txt, 0, 1);
    grid->addWidget(hostPassword_lbl, 1, 0);
    grid->addWidget(hostPassword_txt, 1, 1);
    col->addWidget(hostFields_hg);

    actionButtons = new QWidget(this);
    actionButtons->setObjectName(QStringLiteral("actionButtons"));
    auto *row = new QHBoxLayout(actionButtons);
    row->setContentsMargins(0, 0, 0, 0);
    btn_LogIn = new QPushButton(tr("Log in"), actionButtons);
    btn_LogIn->setObjectName(QStringLiteral("btn_LogIn"));
    btn_Cancel = new QPushButton(tr("Cancel"), actionButtons);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    row->addWidget(btn_LogIn);
    row->addWidget(btn_Cancel);
    col->addWidget(actionButtons);
    col->addStretch(1);

    connect(hostUserName_txt, &QLineEdit::returnPressed, hostPassword_txt, [this] { hostPassword_txt->setFocus(); });
    connect(hostPassword_txt, &QLineEdit::returnPressed, this, &HostLogin::logIn);
    connect(btn_LogIn, &QPushButton::clicked, this, &HostLogin::logIn);
    connect(btn_Cancel, &QPushButton::clicked, this, [this] {
        if (o_CancelFunction)
            o_CancelFunction();
    });
}

HostLogin::~HostLogin()
{
    detach();
}

void HostLogin::detach()
{
    // The listeners are removed while m_endpoint is still set. Clearing it afterwards makes
    // logIn() and onStatus() return early, and makes a second detach() harmless.
    if (m_endpoint && m_listening)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
    o_SuccessFunction = nullptr;
    o_CancelFunction = nullptr;
    m_endpoint = nullptr;
}

void HostLogin::logIn()
{
    if (b_logInClosed || !m_endpoint)
        return;
    // Set before anything is sent, so a second click or Return key does nothing until onStatus()
    // clears it.
    b_logInClosed = true;
    const QByteArray hash = digest(m_endpoint->userID(), hostPassword_txt->text());
    // The listener is attached before the call goes out, so that the answer finds it, and only
    // once: it stays for later attempts, and attaching it again on each retry would run onStatus()
    // several times for one answer.
    if (!m_listening) {
        m_listening = true;
        m_endpoint->listen<MeetingEvent>(MeetingEvent::HOST_LOGIN_STATUS, this, [this](const MeetingEvent &e) { onStatus(e.data); });
    }
    m_endpoint->callFMServer(QStringLiteral("doMobileHostLogin"), std::nullopt,
                             {amf::Value(hostUserName_txt->text()), amf::Value(QString::fromLatin1(hash))});
}

void HostLogin::onStatus(const QString &result)
{
    if (!m_endpoint)
        return;
    // Cleared for a refusal as well, so the user can correct the fields and try again.
    b_logInClosed = false;
    if (result == u"Success") {
        // The right is set before the callback runs, so code called from there already sees it.
        // The callback is then run from a local copy, because removing the overlay may call
        // detach(), which clears o_SuccessFunction while it would still be executing.
        m_endpoint->canHost = true;
        // The success function opens the panel and removes this overlay.
        if (auto success = o_SuccessFunction)
            success();
        return;
    }
    setErrorString(QString::fromLatin1(REFUSED_TEXT));
    auto *app = meetingApp_Tellarion_Android::instance();
    // The popup goes over the active view where the application has one, otherwise over the window
    // holding this form.
    QWidget *over = app && app->navigator() && app->navigator()->activeView() ? app->navigator()->activeView() : window();
    auto *popup = new ErrorPopup;
    popup->open(over);
    popup->lbl_Message->setText(QString::fromLatin1(REFUSED_TEXT));
    // Centring comes last, when the popup already holds its message.
    popup->centerOverOwner();
}

void HostLogin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    // Drawn one pixel inside the widget, so the outline is not clipped at the edges.
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
}

void HostLogin::setErrorString(const QString &text)
{
    m_errorString = text;
    for (QLineEdit *field : {hostUserName_txt, hostPassword_txt}) {
        field->setToolTip(text);
        field->setProperty("errorString", text);
        // An empty text gives an empty style sheet, which takes the red border off again.
        field->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #C62828; }"));
    }
}

} // namespace kv3::overlays
