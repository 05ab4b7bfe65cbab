#pragma once
// The registration e-mail step, pushed by the join form with {showBack,
// meeting, email}: it loads the meeting's registration data ("initRegData"),
// then checks the address the user submits ("checkEmail", and "confirmEmail"
// for a meeting that charges) and opens the registration form or says why it
// does not. The rules are RegisterStep's.
//
// The step keeps what must survive the round trip to the form in its data:
// the address last handed on ("email") and the registrant id remembered from
// an unpaid answer ("regUserId").
#include "RegisterStep.h"
#include "ui/View.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class BusyIndicator;
}

namespace entry {

class Register : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "Register";
    static constexpr const char *kFormView = "RegisterStep2";

    Register();

    QPushButton *btn_Back;
    QLabel *lbl_Caption;
    QLineEdit *ti_Email;
    QPushButton *btn_Submit;
    ui::BusyIndicator *busy;

    const RegisterStep &step() const { return m_step; }
    bool isLoading() const { return m_loading; }
    void submit();

protected:
    void viewAdded() override;

private:
    void showForm(bool shown);
    void dataArrived(const amf::Value &data);
    void checked(const QString &email, const amf::Value &answer);
    void confirmed(const QString &email, const amf::Value &answer);
    void act(const RegisterStep::Outcome &outcome, const QString &email);
    void refresh();

    RegisterStep m_step;
    bool m_loading = true;
};

} // namespace entry
