/*
 * Collects the address and password of a realtime host and passes them to a TranscriptLocal view,
 * which makes the connection. The first show fills the fields from the remembered settings, and
 * the password arrives through a keychain callback. Connecting reuses the active transcript view
 * or pushes a new one, then closes the callout, if one was set, and stores both values for next
 * time.
 */
#include "BrevaxLocalConnect.h"

#include "TranscriptLocal.h"
#include "keychain/Keychain.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/mobile/uicomponents/TextInputMobile.h"
#include "transcript/ui/Steno.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

using mobile::uicomponents::TextInputMobile;

BrevaxLocalConnect::BrevaxLocalConnect(QWidget *parent) : QWidget(parent)
{
    setObjectName(CLASS_NAME);
    auto *col = new QVBoxLayout(this);
    name_lbl = new QLabel(tr("Realtime Address"), this);
    ipAdd_ti = new TextInputMobile(this);
    ipAdd_ti->setObjectName(QStringLiteral("ipAdd_ti"));
    ipAdd_ti->setPromptMobile(tr("e.g. 192.168.1.20 or 192.168.1.20:8181"));
    pass_lbl = new QLabel(tr("Realtime Password"), this);
    password_ti = new TextInputMobile(this);
    password_ti->setObjectName(QStringLiteral("password_ti"));
    password_ti->setEchoMode(QLineEdit::Password);
    lbl_Unencrypted = new QLabel(tr("The link to the realtime host is not encrypted: use it only on a network you trust."), this);
    lbl_Unencrypted->setWordWrap(true);
    lbl_Unencrypted->setTextFormat(Qt::PlainText);
    btn_Connect = new QPushButton(tr("Connect"), this);
    btn_Connect->setObjectName(QStringLiteral("btn_Connect"));
    btn_Connect->setEnabled(false);
    btn_Close = new QPushButton(tr("Back"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    for (QWidget *w : std::initializer_list<QWidget *>{name_lbl, ipAdd_ti, pass_lbl, password_ti, lbl_Unencrypted,
                                                       btn_Connect, btn_Close}) {
        col->addWidget(w);
    }
    // Spaces alone count as empty, so "  " leaves Connect disabled. Filling in the remembered
    // address fires this signal too, which is what enables the button without typing.
    connect(ipAdd_ti, &QLineEdit::textChanged, this,
            [this] { btn_Connect->setEnabled(!ipAdd_ti->text().trimmed().isEmpty()); });
    connect(ipAdd_ti, &QLineEdit::returnPressed, this, [this] { password_ti->setFocus(); });
    // Enter calls the handler directly, so it must check the button's state itself or an empty
    // address would get through.
    connect(password_ti, &QLineEdit::returnPressed, this, [this] {
        if (btn_Connect->isEnabled()) {
            connectClicked();
        }
    });
    connect(btn_Connect, &QPushButton::clicked, this, &BrevaxLocalConnect::connectClicked);
    connect(btn_Close, &QPushButton::clicked, this, &BrevaxLocalConnect::closeCaller);
}

void BrevaxLocalConnect::setCaller(ui::Callout *callout)
{
    m_caller = callout;
    btn_Close->setText(tr("Close"));
}

void BrevaxLocalConnect::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A widget can be shown many times; the flag keeps a later show from overwriting what the user
    // has typed.
    if (!m_placed) {
        m_placed = true;
        fillRemembered();
    }
}

// Emits filled() once an address is restored and the password lookup has ended, found or not. With
// no app or no remembered address it returns without the signal.
void BrevaxLocalConnect::fillRemembered()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app) {
        return;
    }
    const QString ip = app->o_userSettings[u"localIP"].toString();
    if (ip.isEmpty()) {
        return;
    }
    ipAdd_ti->setText(ip);
    if (!app->keychain()) {
        emit filled();
        return;
    }
    app->keychain()->read(
        QStringLiteral("localPassword"),
        [this](base::Expected<std::optional<QString>> pw) {
            // The answer may come after the user has started typing, so only an empty field is
            // filled.
            if (pw.ok() && pw.value().has_value() && password_ti->text().isEmpty()) {
                password_ti->setText(*pw.value());
            }
            emit filled();
        },
        this);
}

void BrevaxLocalConnect::connectClicked()
{
    const QString ip = ipAdd_ti->text().trimmed();
    const QString password = password_ti->text();
    auto *app = meetingApp_Tellarion_Android::instance();
    ui::ViewNavigator *nav = app ? app->navigator() : nullptr;
    if (nav) {
        // The cast gives null both for no active view and for a view of another type; either way a
        // new one is pushed.
        auto *local = qobject_cast<TranscriptLocal *>(nav->activeView());
        if (!local) {
            local = qobject_cast<TranscriptLocal *>(
                nav->pushView(TranscriptLocal::CLASS_NAME, amf::Value::record({{QStringLiteral("ip"), ip}})));
        } else {
            // A reused view may still show text from an earlier connection, so it is cleared
            // before the new one starts.
            local->stenoCtrl->clearStenoText();
        }
        if (local) {
            local->connectSocket(ip, password);
        }
    }
    closeCaller();
    // From here only local copies are used, so saving does not depend on the form's state after
    // the close.
    if (app) {
        app->setUserSetting(QStringLiteral("localIP"), ip);
        app->setUserSetting(QStringLiteral("localPassword"), password);
    }
}

void BrevaxLocalConnect::closeCaller()
{
    if (m_caller) {
        m_caller->close(false);
    }
}

} // namespace brevaxis::overlays
