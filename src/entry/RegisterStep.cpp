/*
 * Turns the server's answers into Outcome values and sends nothing itself. setRegistrationData has
 * to run before emailChecked, which chooses between refusing and confirming from the stored flag
 * and fee. emailConfirmed both reads and writes the remembered id, so one and the same paid answer
 * can lead to different outcomes depending on what came before.
 */
#include "RegisterStep.h"

#include "MeetingListing.h"

#include <cmath>

namespace entry {

void RegisterStep::setRegistrationData(const amf::Value &data)
{
    m_data = data.isRecord() ? data : amf::Value::record();
    m_requirePayment = MeetingListing::flag(m_data.get(u"Meet_RequireRegPayment"));
    const amf::Value &fee = m_data.get(u"Meet_RegistrationFee");
    // A missing fee is no "0.00": it counts as a charge, as a fee written 0 does.
    m_fee = fee.isNullish() ? QString() : fee.toString();
}

bool RegisterStep::isTrue(const amf::Value &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isNumber())
        return v.toDouble() == 1;
    return v.isString() && v.toString() == QLatin1String("1");
}

qint64 RegisterStep::wholeNumber(const amf::Value &v)
{
    double d = 0;
    if (v.isNumber()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        return 0;
    }
    // Rules out infinity, NaN and sizes near 2^53 (about 9.007e15), where a double stops holding
    // every whole number exactly, before the cast to qint64. "12.9" gives 12 and "-3.5" gives -3.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
        return 0;
    return qint64(std::trunc(d));
}

RegisterStep::Outcome RegisterStep::emailChecked(const amf::Value &answer) const
{
    Outcome o;
    if (!isTrue(answer)) {
        o.kind = Outcome::Kind::OpenForm;
        return o;
    }
    if (m_requirePayment && m_fee != QLatin1String("0.00")) {
        o.kind = Outcome::Kind::ConfirmEmail;
        return o;
    }
    o.message = QString::fromLatin1(kAlreadyRegistered);
    return o;
}

RegisterStep::Outcome RegisterStep::emailConfirmed(const amf::Value &answer)
{
    Outcome o;
    const bool paid = MeetingListing::flag(answer.get(u"Reg_UserPaid"));
    const qint64 id = wholeNumber(answer.get(u"Reg_UserID"));
    if (!paid) {
        m_regUserId = id;
        o.kind = Outcome::Kind::OpenForm;
        o.userid = id;
        return o;
    }
    // Say an unpaid answer stored 42: a later paid answer with 42 opens the form as paid, while
    // one with 43 is a mismatch.
    if (m_regUserId == 0) {
        o.message = QString::fromLatin1(kRegisteredAndPaid);
        return o;
    }
    if (id != m_regUserId) {
        o.message = QString::fromLatin1(kMismatch);
        return o;
    }
    // Registered and now paid, for the id remembered here: the form shows
    // its confirmation rather than registering the address a second time.
    m_requirePayment = false;
    o.kind = Outcome::Kind::OpenForm;
    o.userid = id;
    o.paid = true;
    return o;
}

} // namespace entry
