#pragma once
// The rules of the registration e-mail step ("Register"): what the
// registration data says about payment, and what each answer of the
// e-mail checks leads to. The screen sends the calls and shows the outcome.
//
// "checkEmail" counts as registered only for true, 1 or "1". A registered
// address of a meeting that charges (its payment flag set and a fee text
// other than exactly "0.00") is asked about with "confirmEmail"; otherwise it
// is refused. An unpaid registrant goes on to the form with its registrant
// id; a paid one is told so, or told that the address does not match the id
// this step remembered from an earlier unpaid answer.
#include "amf/AmfValue.h"

#include <QString>

namespace entry {

class RegisterStep {
public:
    static constexpr const char *kAlreadyRegistered =
        "The email address entered has already\nbeen registered for this meeting.";
    static constexpr const char *kRegisteredAndPaid =
        "The email address entered has successfully registered and paid for this meeting.";
    static constexpr const char *kMismatch = "There was a problem while processing your registration. "
                                             "Your URL doesn't match our data for this email address.";

    struct Outcome {
        enum class Kind { OpenForm, Popup, ConfirmEmail };
        Kind kind = Kind::Popup;
        qint64 userid = 0; // OpenForm: the registrant id handed to the form (0: a new registrant)
        bool paid = false;  // OpenForm: the registrant has registered and paid
        QString message;    // Popup
    };

    // The "initRegData" answer.
    void setRegistrationData(const amf::Value &data);
    const amf::Value &registrationData() const { return m_data; }
    bool requirePayment() const { return m_requirePayment; }
    QString fee() const { return m_fee; }
    qint64 rememberedUserId() const { return m_regUserId; }
    // The id remembered before the screen was last rebuilt.
    void restoreRememberedUserId(qint64 id) { m_regUserId = id; }

    // The "checkEmail" answer.
    Outcome emailChecked(const amf::Value &answer) const;
    // The "confirmEmail" answer (a record with Reg_UserPaid and Reg_UserID).
    Outcome emailConfirmed(const amf::Value &answer);

    // true, 1 or "1".
    static bool isTrue(const amf::Value &v);
    // A whole number from a number or a decimal text; 0 for anything else.
    static qint64 wholeNumber(const amf::Value &v);

private:
    amf::Value m_data = amf::Value::record();
    bool m_requirePayment = false;
    QString m_fee = QStringLiteral("0.00");
    qint64 m_regUserId = 0;
};

} // namespace entry
