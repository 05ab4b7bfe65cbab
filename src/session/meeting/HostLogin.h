#pragma once
// The host login laid over a standard-meeting screen at its right edge when a
// participant who is no host asks for a device the meeting reserves for
// hosts. It proves a host's user name and password to the media server
// without sending the password: "doMobileHostLogin" carries the user name and
// the MD5 of the participant's own id, ":" and the password. The answer comes
// back as "HostLoginStatus"; "Success" grants host rights and calls the
// success function, anything else is a refusal shown on both fields and in an
// error popup. One login is outstanding at a time; once cancelled (detached)
// a late answer does nothing.
//
// The digest stands in for the password: it is never traced, logged or kept.
#include <QPointer>
#include <QWidget>
#include <functional>

class FMSEndpoint;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv3::overlays {

class HostLogin : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;
    static constexpr const char *REFUSED_TEXT = "Incorrect User Name or Password. Please try again.";

    HostLogin(FMSEndpoint *endpoint, QWidget *parent = nullptr);
    ~HostLogin() override;

    QWidget *hostFields_hg;
    QLabel *hostUserName_lbl;
    QLineEdit *hostUserName_txt;
    QLabel *hostPassword_lbl;
    QLineEdit *hostPassword_txt;
    QWidget *actionButtons;
    QPushButton *btn_LogIn;
    QPushButton *btn_Cancel;

    void setCancelFunction(std::function<void()> f) { o_CancelFunction = std::move(f); }
    void setSuccessFunction(std::function<void()> f) { o_SuccessFunction = std::move(f); }

    // True while a login was sent and its answer has not come.
    bool loginOutstanding() const { return b_logInClosed; }
    // The error text both fields carry after a refusal ("" before).
    QString errorString() const { return m_errorString; }

    // Sends the login unless one is outstanding.
    void logIn();
    // Stops hearing answers (the overlay is being removed).
    void detach();

    // The digest the server expects: lowercase hex MD5 of `userID` ":"
    // `password`, each character taken as its low 8 bits.
    static QByteArray digest(const QString &userID, const QString &password);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void onStatus(const QString &result);
    void setErrorString(const QString &text);

    QPointer<FMSEndpoint> m_endpoint;
    std::function<void()> o_CancelFunction;
    std::function<void()> o_SuccessFunction;
    bool b_logInClosed = false;
    bool m_listening = false;
    QString m_errorString;
};

} // namespace kv3::overlays
