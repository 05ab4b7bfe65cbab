/*
 * Builds the addresses and the POST body of both payment paths and reads the express answer;
 * sending and opening are left to the caller. checkoutAddress() and expressAddress() give an empty
 * QUrl when secure() refuses, so the caller has to test for that. readExpressAnswer() reports a
 * refusal through its error flag and text.
 */
#include "PaymentHandOff.h"

#include <QList>
#include <utility>

namespace entry {

bool PaymentHandOff::secure(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QByteArray PaymentHandOff::formValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// Joined without encoding, because checkoutAddress() encodes the whole text as one value: its &
// and # become %26 and %23 and stay inside "return".
QString PaymentHandOff::returnAddress(const PaymentRequest &r)
{
    const QString id = QString::number(r.registrantId);
    return QStringLiteral("https://") + r.accountDomain + QStringLiteral("/registration/#id=") + r.meetingId
           + QStringLiteral("&email=") + r.email + QStringLiteral("&ruid=") + id;
}

QUrl PaymentHandOff::checkoutAddress(const QString &payPalServer, const QString &paymentServer, const PaymentRequest &r)
{
    const QUrl server(payPalServer);
    // setQuery() below replaces the query, so a server address that already has one is refused
    // rather than losing it.
    if (!secure(server) || server.hasQuery())
        return {};
    QString notify = paymentServer;
    while (notify.endsWith(QLatin1Char('/')))
        notify.chop(1);
    const QList<std::pair<const char *, QString>> query = {
        {"cmd", QStringLiteral("_xclick")},
        {"business", r.merchantAccount},
        {"amount", r.fee},
        {"item_name", r.meetingName},
        {"item_number", r.meetingId},
        {"invoice", QString::number(r.registrantId)},
        {"notify_url", notify + QStringLiteral("/paypal/ipmt.php")},
        {"quantity", QStringLiteral("1")},
        {"no_note", QStringLiteral("1")},
        {"no_shipping", QStringLiteral("1")},
        {"currency_code", r.currency},
        {"return", returnAddress(r)},
    };
    QByteArray encoded;
    for (const auto &[name, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += name;
        encoded += '=';
        encoded += formValue(value);
    }
    QUrl url = server;
    // The text is percent-encoded already; StrictMode takes it without the repairs TolerantMode
    // would make.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QUrl PaymentHandOff::expressAddress(const QString &paymentServer)
{
    QString base = paymentServer;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/paypal/xcpay.php"));
    return secure(url) ? url : QUrl();
}

QByteArray PaymentHandOff::expressBody(qint64 registrantId)
{
    return QByteArrayLiteral("reguid=") + QByteArray::number(registrantId);
}

PaymentHandOff::ExpressAnswer PaymentHandOff::readExpressAnswer(const QByteArray &body)
{
    ExpressAnswer a;
    a.text = QString::fromUtf8(body);
    // The word anywhere in the body, in this spelling, makes the whole body the error text.
    if (a.text.contains(QLatin1String("Error"))) {
        a.error = true;
        return a;
    }
    // StrictMode refuses blanks and line ends, so those around the address go first.
    const QUrl url(a.text.trimmed(), QUrl::StrictMode);
    if (!secure(url)) {
        a.error = true;
        a.text = QString::fromLatin1(kNotSecure);
        return a;
    }
    a.address = url;
    return a;
}

} // namespace entry
