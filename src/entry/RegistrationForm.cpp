/*
 * Turns the record handed in by the e-mail step into ready answers for the screen, and the user's
 * inputs into a record for the web service. The constructor reads what it needs once; other texts
 * are looked up in the registration data when asked for, and missing or oddly typed ones come out
 * empty. A submit pairs fields and inputs by index and gathers the record, the receipt rows and
 * the values to remember in a single walk. The receipt is then built from such rows, with the
 * guest link encoded first and escaped afterwards.
 */
#include "RegistrationForm.h"

#include "MeetingListing.h"
#include "RegisterStep.h"
#include "shell/services/DateUtils.h"

#include <QUrl>

namespace entry {

namespace {
// Strings and numbers count as text. Null, undefined, booleans, lists and records give an empty
// text, so callers can test isEmpty() without looking at the type first.
QString valueText(const amf::Value &v)
{
    if (v.isString())
        return v.toString();
    if (v.isNumber())
        return v.toString();
    return {};
}
} // namespace

RegistrationForm::RegistrationForm(const amf::Value &data)
{
    m_email = valueText(data.get(u"email"));
    const amf::Value &meeting = data.get(u"meeting");
    m_domain = valueText(meeting.get(u"Acc_Domain"));
    m_meetingId = valueText(meeting.get(u"Meet_ID"));
    // Anything but a record leaves the empty record of the member's initialiser in place, so
    // lookups still have a record to work on.
    if (data.get(u"regdata").isRecord())
        m_regdata = data.get(u"regdata");
    // 0 means that no registrant exists yet; showsFields() and showsReminder() test for exactly
    // that.
    m_regUserId = RegisterStep::wholeNumber(data.get(u"userid"));
    // The type is tested first, so a number 1 or the text "true" does not count as paid.
    m_paid = data.get(u"paid").isBool() && data.get(u"paid").toBool();
    m_requirePayment = MeetingListing::flag(m_regdata.get(u"Meet_RequireRegPayment"));
    const amf::Value &fee = m_regdata.get(u"Meet_RegistrationFee");
    // The default "0.00" stays when the fee is null or undefined. A fee that is present replaces
    // it as text, and charges() compares that text, not an amount.
    if (!fee.isNullish())
        m_fee = valueText(fee);
    m_currency = text(u"Meet_RegistrationCurrency");
}

QString RegistrationForm::text(QStringView key) const
{
    return valueText(m_regdata.get(key));
}

QString RegistrationForm::hostName() const { return text(u"Meet_HostUserName"); }
QString RegistrationForm::meetingName() const { return text(u"Meet_Name"); }
QString RegistrationForm::callInNumber() const { return text(u"Meet_CallInNumber"); }
QString RegistrationForm::attendeeCode() const { return text(u"Meet_AttendeeCode"); }
QString RegistrationForm::merchantType() const { return text(u"Merchant_Type"); }
QString RegistrationForm::merchantAccount() const { return text(u"Merchant_StdAccountID"); }

QString RegistrationForm::dateText(const QTimeZone &zone) const
{
    const auto moment = shell::DateUtils::parseDateText(shell::DateUtils::toAS3Date(text(u"Meet_ScheduledDateTime")));
    if (!moment.ok())
        return {};
    // The moment moves to the wanted zone before it is formatted, so the day can change along with
    // the hour. One space separates the two masks.
    const QString mask = text(u"Acc_DateMask") + QLatin1Char(' ') + text(u"Acc_TimeMask");
    return shell::DateUtils::format(moment.value().toTimeZone(zone), mask);
}

QString RegistrationForm::logoAddress(bool secure) const
{
    const QString path = text(u"Logo_RelativeURL");
    if (m_domain.isEmpty() || path.isEmpty())
        return {};
    const QString scheme = secure ? QStringLiteral("https://") : QStringLiteral("http://");
    // A slash is added only when the path lacks one: "img/a.png" and "/img/a.png" lead to the same
    // address.
    return scheme + m_domain + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

bool RegistrationForm::showsReminder(const amf::Value &accountSettings) const
{
    return m_regUserId == 0 && RegisterStep::isTrue(accountSettings.get(u"Acc_EnableRegRemindEmail"));
}

QList<RegField> RegistrationForm::fields(const amf::Value &rows)
{
    QList<RegField> out;
    for (const amf::Value &row : rows.items()) {
        // The cap counts kept fields, so skipped rows use up no place.
        if (out.size() >= kMaxFields)
            break;
        if (!row.isRecord())
            continue;
        RegField f;
        f.id = valueText(row.get(u"RegFld_ID"));
        // A numeric id is written out again as a whole number, so that 3 compares equal to "3" in
        // submit() and gives the key "field_3".
        if (row.get(u"RegFld_ID").isNumber())
            f.id = QString::number(RegisterStep::wholeNumber(row.get(u"RegFld_ID")));
        f.name = valueText(row.get(u"RegFld_Name"));
        f.type = valueText(row.get(u"RegFld_Type"));
        f.required = MeetingListing::flag(row.get(u"RF2M_Required"));
        // An unreadable option stays in the list as an empty text: submit() picks options by
        // index, and dropping one would shift the rest.
        for (const amf::Value &option : row.get(u"options").items())
            f.options.append(valueText(option));
        out.append(f);
    }
    return out;
}

RegistrationForm::Submission RegistrationForm::submit(const QList<RegField> &fields, const QList<RegFieldInput> &inputs,
                                                      const QString &verify, std::optional<QString> reminderHours,
                                                      int tzOffset) const
{
    // Filled as the walk goes on, so after a failure it still holds the values of the fields
    // before it. A set failedField marks the record as incomplete.
    Submission s;
    s.record.set(QStringLiteral("Reg_TZOffset"), tzOffset);
    // A meeting that requires no payment is recorded as paid.
    s.record.set(QStringLiteral("Reg_UserPaid"), m_requirePayment ? 0 : 1);
    if (reminderHours) {
        // Unreadable hours become 0 instead of failing the submit: " 2.5 " gives 2.5 and "two"
        // gives 0. Without a ticked reminder the key is absent.
        bool ok = false;
        const double hours = reminderHours->trimmed().toDouble(&ok);
        s.record.set(QStringLiteral("reminderInterval"), ok ? hours : 0.0);
    }
    const auto fail = [&](int index, const RegField &f, bool onVerify) {
        s.failedField = index;
        s.failedOnVerify = onVerify;
        s.message = QStringLiteral("Required value for ") + f.name
                    + QStringLiteral(" missing. Please fill in all required fields.");
    };
    for (int i = 0; i < fields.size(); ++i) {
        const RegField &f = fields[i];
        // A field beyond the end of the inputs is treated as empty, unchosen and unticked, so it
        // fails if it is required.
        const RegFieldInput in = i < inputs.size() ? inputs[i] : RegFieldInput{};
        QString value;
        if (f.type == QLatin1String("text")) {
            value = in.text;
            if (f.required && value.isEmpty()) {
                fail(i, f, false);
                return s;
            }
            // The password is checked against the verify input even when it is optional: leaving
            // both empty passes, filling in just one does not.
            if (f.id == QLatin1String("3") && verify != value) {
                fail(i, f, true);
                return s;
            }
        } else if (f.type == QLatin1String("radio")) {
            // An index outside the options counts as no choice, which also keeps the lookup below
            // within the list.
            const bool chosen = in.chosen >= 0 && in.chosen < f.options.size();
            if (f.required && !chosen) {
                fail(i, f, false);
                return s;
            }
            value = chosen ? f.options[in.chosen] : QString();
        } else if (f.type == QLatin1String("check")) {
            QStringList ticked;
            // Stops at the shorter list; ticks without an option are ignored.
            for (int k = 0; k < f.options.size() && k < in.ticked.size(); ++k) {
                if (in.ticked[k])
                    ticked.append(f.options[k]);
            }
            if (f.required && ticked.isEmpty()) {
                fail(i, f, false);
                return s;
            }
            // Option order is kept: with A, B and C, ticking the first and third gives "A,C".
            value = ticked.join(QLatin1Char(','));
        } else {
            // A kind this form does not know shows its caption and submits nothing.
            continue;
        }
        // One value goes to three places under different keys: the bare id for remembering, the
        // prefixed id for the service, and the caption for the receipt.
        s.remembered.append({f.id, value});
        s.record.set(QStringLiteral("field_") + f.id, value);
        s.receipt.append({f.name, value});
    }
    return s;
}

std::optional<qint64> RegistrationForm::registeredId(const amf::Value &answer)
{
    // Null, undefined, false and an empty text are ruled out before the conversion, so the result
    // does not depend on how wholeNumber() reads them.
    if (answer.isNullish())
        return std::nullopt;
    if (answer.isBool() && !answer.toBool())
        return std::nullopt;
    if (answer.isString() && answer.toString().isEmpty())
        return std::nullopt;
    const qint64 id = RegisterStep::wholeNumber(answer);
    if (id == 0)
        return std::nullopt;
    return id;
}

QString RegistrationForm::encodeComponent(const QString &text)
{
    // The second argument adds the marks that Qt would otherwise encode. "A & B" becomes
    // "A%20%26%20B"; the result is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString RegistrationForm::htmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped() leaves apostrophes alone, and so does encodeComponent(). The receipt puts
    // the guest link in a single-quoted href, which a bare apostrophe would end early.
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString RegistrationForm::guestLink(const QString &fullName) const
{
    QString link = QStringLiteral("http://") + m_domain + QStringLiteral("/guest/#id=") + m_meetingId
                   + QStringLiteral("&meetname=") + encodeComponent(meetingName()) + QStringLiteral("&email=")
                   + encodeComponent(m_email);
    // Without a name the parameter is left out rather than sent empty.
    if (!fullName.isEmpty())
        link += QStringLiteral("&name=") + encodeComponent(fullName);
    return link;
}

QString RegistrationForm::receipt(const QList<std::pair<QString, QString>> &rows, const QString &dateShown,
                                  const QString &fullName) const
{
    const auto esc = &RegistrationForm::htmlEscaped;
    QString r = QStringLiteral("<html><body style='font-family:Arial, Helvetica, sans-serif; font-size:12px'>");
    r += QStringLiteral("<p>You have successfully registered for a meeting<br/><br/>");
    const std::pair<const char *, QString> details[] = {
        {kHostCaption, hostName()}, {kMeetingCaption, meetingName()}, {kDateCaption, dateShown}};
    for (const auto &[caption, value] : details)
        r += QStringLiteral("<b>") + esc(QString::fromLatin1(caption)) + QStringLiteral("</b>") + esc(value)
             + QStringLiteral("<br/>");
    r += QStringLiteral("<br/><u>Registration Details</u><br/>");
    for (const auto &[label, value] : rows)
        r += QStringLiteral("<b>") + esc(label) + QStringLiteral(": </b>") + esc(value) + QStringLiteral("<br/>");
    r += QStringLiteral("<br/>");
    if (m_requirePayment)
        r += QStringLiteral("<u>A payment may still be required in order to join this meeting.</u><br/><br/>");
    // The link is escaped as a whole after its values were percent-encoded; this turns the &
    // between its parameters into an entity, as an HTML attribute needs.
    r += QStringLiteral("To join the meeting now, click here: <a href='") + esc(guestLink(fullName))
         + QStringLiteral("'>") + esc(meetingName()) + QStringLiteral("</a><br/><br/>");
    r += QStringLiteral("*An Email reminder will be sent to ") + esc(m_email)
         + QStringLiteral(" 8 hours before the meeting begins.");
    r += QStringLiteral("</p></body></html>");
    return r;
}

} // namespace entry
