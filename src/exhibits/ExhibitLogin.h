#pragma once
// The dashboard login panel: e-mail and password against the web service's
// credential manager ("meeting.CredentialMgr" on the dashboard gateway),
// which keeps the login on its side between calls. startLogin() asks whether
// a login is held for the typed address; the form logs in, follows the wait
// answer with a timed retry, offers the password-recovery mail and the
// change of an expired or reset password. "LoggedIn" and "Cancel" go to the
// owner (the first screen's dashboard, the exhibit browser's "My Files").
//
// The panel keeps no password. It never locks up: an answer it does not
// know, or a fault of its call, gives the button back with a line saying so;
// Back and removal drop a pending retry; a password change is sent only for
// an address that the web service reported as logged in.
#include "ExhibitLoginEvent.h"
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "ui/EventTarget.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class BusyIndicator;
}

class ExhibitLogin : public QWidget, public ui::EventTarget<ExhibitLoginEvent> {
    Q_OBJECT
public:
    static inline const QString DASHBOARD_LOGIN = QStringLiteral("Dashboard Login");
    static inline const QString FORGOT_PASSWORD = QStringLiteral("Forgot Password");
    static inline const QString SITE = QStringLiteral("vorna");
    static constexpr int kWaitPrefixLength = 19; // "Error. Please wait "

    explicit ExhibitLogin(QWidget *parent = nullptr);
    ~ExhibitLogin() override;

    void startLogin();
    void resetPassword();
    // The login form in its current mode, with no request.
    void showForm();

    // The seconds of a wait answer ("Error. Please wait 30 seconds"), 0
    // when the word is no number; nullopt when the answer is no wait answer.
    static std::optional<quint32> waitSeconds(const QString &answer);
    // The dashboard host: the address after its first "//".
    static QString dashboardHost(const QString &dashboardDomain);

    QString s_EmailAddress;
    QString s_backMode = DASHBOARD_LOGIN;
    bool retryPending() const { return m_retry.isActive(); }

    ui::BusyIndicator *bi_Busy;
    QWidget *MyFilesLogin_vg, *MFPassword_hg, *MFLoginStatus_vg, *hg_MFLSubmit;
    QLineEdit *email_txt, *MFPassword_ti;
    QPushButton *Forgot_lbl, *MFLBack_btn, *MFLLogin_btn;
    QLabel *ResetMessage_lbl, *lbl_DashboardStatus;
    QWidget *MyFilesTemp_vg, *PasswordChangeStatus_vg, *hg_MFTSubmit;
    QLineEdit *NewPassword_ti, *NewPasswordVerify_ti;
    QPushButton *MFTBack_btn, *PasswordChange_btn;

    // The red lines of a status list, in order.
    static QStringList lines(QWidget *list);
    static QString errorOf(QLineEdit *field);

    void pressLogin();
    void pressBack();
    void pressForgot();
    void pressChange();

protected:
    void hideEvent(QHideEvent *e) override;

private:
    void build();
    QString gateway() const;
    void call(const QString &service, const QString &method, const QList<amf::Value> &args,
              std::function<void(const amf::Value &, const QString &)> answered);
    void clearStatus();
    void setError(QLineEdit *field, const QString &error);
    void addLine(QWidget *list, const QString &text, int width = 0);
    void clearLines(QWidget *list);
    void logIn();
    void loginAnswered(const amf::Value &answer);
    void resetAnswered(const amf::Value &answer, const QString &messageId);
    void changeAnswered(const amf::Value &answer);
    void clearChangeStatus();
    void setChangeEnabled(bool on);
    void dropRetry();

    clk::Timer m_retry;
    // Answers of calls made before the last Back or removal are dropped.
    quint64 m_generation = 0;
    // The address the web service last reported as logged in ("" none).
    QString m_heldAddress;
    bool m_statusKnown = false;
};
