#pragma once
// The registration form, pushed by the e-mail step with {email, meeting,
// regdata, userid[, paid]}: the meeting's details, the fields the web
// service defines for it ("getRegistrationFields"), the registration
// ("registerUser"), the mailed receipt ("confirmationMailer"), the payment
// hand-off for a meeting that charges, and the confirmation with "Join
// Meeting" and "Exit". The rules are RegistrationForm's and PaymentHandOff's.
//
// RegisterStep2.cpp builds the screen and its form; RegisterStep2Payment.cpp
// holds the payment hand-off (the checkout page in a web view, or the
// express checkout whose answer the system browser opens).
#include "PaymentHandOff.h"
#include "RegistrationForm.h"
#include "WebFetch.h"
#include "ui/View.h"
#include "ui/WebView.h"

#include <QList>
#include <QPointer>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui {
class BusyIndicator;
}

namespace entry {

class RegisterStep2 : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "RegisterStep2";

    RegisterStep2();
    ~RegisterStep2() override;

    QPushButton *btn_Back, *done_btn, *close_btn;
    QScrollArea *scroller;
    QWidget *content;
    QLabel *img_Logo, *lbl_Heading;
    QLabel *lbl_Host, *lbl_Meeting, *lbl_Date, *lbl_CallIn, *lbl_AttendeeCode;
    QWidget *callInRow, *attendeeRow;
    QWidget *pBox;
    QLabel *lbl_Charge, *lbl_PayInstruction;
    QWidget *customFields_vg;
    QWidget *reminder_hg;
    QCheckBox *emailReminder_chk;
    QLineEdit *reminderHours_ti;
    QWidget *submit_hg;
    QPushButton *btn_Submit;
    QLabel *submit_lbl;
    QWidget *splash_box;
    QLabel *lbl_Splash;
    QLabel *lbl_Confirmation = nullptr;
    QPushButton *btn_JoinMeeting = nullptr, *btn_Exit = nullptr;
    QLineEdit *verifyPassword_ti = nullptr;

    // One built field: its row, its input(s) and its error text.
    struct FieldWidgets {
        RegField field;
        QWidget *row = nullptr;
        QLineEdit *input = nullptr;       // "text"
        QButtonGroup *group = nullptr;    // "radio"
        QList<QCheckBox *> boxes;         // "check"
        QWidget *optionList = nullptr;    // "radio" and "check"
        QLabel *error = nullptr;
    };
    const QList<FieldWidgets> &fieldWidgets() const { return m_fields; }
    const RegistrationForm *form() const { return m_form.get(); }
    bool isBusy() const;
    bool isConfirmed() const { return m_confirmed; }
    ui::WebView *checkoutView() const { return m_checkout; }

    void submit();
    void closeBrowser();
    // Whether the action bar shows `button` (done_btn, close_btn) now.
    bool shows(const QPushButton *button) const;

protected:
    void viewAdded() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void showDetails();
    void loadLogo(const QString &address);
    void fieldsArrived(const amf::Value &rows);
    void addField(const RegField &field);
    void showSplash(bool shown, const QString &text = {});
    void showBarButton(QPushButton *button);
    void markFailure(const RegistrationForm::Submission &s);
    void remember(const QList<std::pair<QString, QString>> &values);
    void registered(const amf::Value &answer, const QList<std::pair<QString, QString>> &receiptRows);
    void confirmPayment();
    void confirmRegistration();
    void joinMeeting();
    void exitToFirstScreen();

    // RegisterStep2Payment.cpp
    void authorizePayment();
    void openCheckoutPage(const PaymentRequest &request);
    void sendExpressCheckout(const PaymentRequest &request);
    void expressAnswered();
    void paymentFailed(const QString &text);
    void placeCheckoutView();
    PaymentRequest paymentRequest() const;

    std::unique_ptr<RegistrationForm> m_form;
    QList<FieldWidgets> m_fields;
    QVBoxLayout *m_fieldsLayout = nullptr;
    QLabel *m_verifyError = nullptr;
    QString m_dateShown;
    bool m_confirmed = false;
    QPointer<ui::WebView> m_checkout;                 // swv_Paypal
    QPointer<WebFetch> m_paymentLoader;               // ul_paymentLoader
};

} // namespace entry
