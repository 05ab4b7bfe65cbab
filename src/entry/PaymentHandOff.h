#pragma once
// The rules of the payment hand-off of a paid registration: which path the
// merchant type chooses, the checkout address of the "std" merchant with its
// query, the express-checkout request and how its answer is read, and where
// the checkout web view sits.
//
// Only https addresses leave the app: a checkout server or payment server
// configured with another scheme is refused, and an express answer that is
// not an https address is shown as text, never opened.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace entry {

struct PaymentRequest {
    qint64 registrantId = 0;
    QString fee;
    QString currency;
    QString merchantAccount;
    QString meetingName;
    QString meetingId;
    QString accountDomain;
    QString email;
};

class PaymentHandOff {
public:
    static constexpr const char *kUnreachable =
        "There was a problem while attempting to charge your card. The URL could not be reached.";
    static constexpr const char *kSecurityRefusal =
        "A load operation attempted to retrieve data from a server outside the caller's security sandbox. "
        "This may be worked around using a policy file on the server. ";
    static constexpr const char *kNotSecure = "The payment page could not be opened: its address is not secure.";
    static constexpr int kApplicationDPI = 320;

    // "std" (exactly) pays through the checkout page in the web view; any other
    // merchant type through the payment server's express checkout.
    static bool usesCheckoutPage(const QString &merchantType) { return merchantType == QLatin1String("std"); }

    // The checkout page's address: `payPalServer` + "?" + the form-encoded
    // query. Invalid when the server is not an https address.
    static QUrl checkoutAddress(const QString &payPalServer, const QString &paymentServer, const PaymentRequest &r);
    // The "return" value of the query: the account's registration page, the
    // e-mail address as typed.
    static QString returnAddress(const PaymentRequest &r);

    // The express-checkout request: POST to `paymentServer` + "/paypal/xcpay.php".
    static QUrl expressAddress(const QString &paymentServer);
    static QByteArray expressBody(qint64 registrantId);

    struct ExpressAnswer {
        bool error = false; // show `text` in the error popup
        QString text;
        QUrl address;       // open in the system browser (an https address)
    };
    static ExpressAnswer readExpressAnswer(const QByteArray &body);

    // The web view's top edge in pixels for an action bar `barHeight` layout
    // units high on a device of DPI class `dpi`.
    static int webViewTop(int barHeight, int dpi) { return barHeight * dpi / kApplicationDPI; }

    // Form encoding of one value (UTF-8, everything but letters, digits and
    // - _ . ~ percent-encoded).
    static QByteArray formValue(const QString &value);

private:
    static bool secure(const QUrl &url);
};

} // namespace entry
