// The payment hand-off of RegisterStep2: the "std" merchant's checkout page in
// a web view below the action bar, or the payment server's express checkout,
// whose answer (an https address) the system browser opens. The app never
// learns the payment's outcome; done shows the confirmation.
#include "RegisterStep2.h"

#include "MeetingJoiner.h"
#include "WebFetch.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ActionBar.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/SystemBrowser.h"
#include "ui/WebView.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>


namespace entry {

namespace {
constexpr qint64 kMaxExpressAnswer = 64 * 1024;

// The deployment's payment addresses (settings "shell/paymentServer" and
// "shell/checkoutServer").
QString paymentServer()
{
    auto *a = meetingApp_Tellarion_Android::instance();
    return a ? a->config().paymentServer : AppConfig().paymentServer;
}
QString checkoutServer()
{
    auto *a = meetingApp_Tellarion_Android::instance();
    return a ? a->config().checkoutServer : AppConfig().checkoutServer;
}

void showError(const QString &text)
{
    if (auto *a = meetingApp_Tellarion_Android::instance())
        MeetingJoiner::showError(*a, text);
}
} // namespace

PaymentRequest RegisterStep2::paymentRequest() const
{
    PaymentRequest r;
    r.registrantId = m_form->registrantId();
    r.fee = m_form->fee();
    r.currency = m_form->currency();
    r.merchantAccount = m_form->merchantAccount();
    r.meetingName = m_form->meetingName();
    r.meetingId = m_form->meetingId();
    r.accountDomain = m_form->accountDomain();
    r.email = m_form->email();
    return r;
}

void RegisterStep2::authorizePayment()
{
    const PaymentRequest request = paymentRequest();
    if (PaymentHandOff::usesCheckoutPage(m_form->merchantType()))
        openCheckoutPage(request);
    else
        sendExpressCheckout(request);
}

void RegisterStep2::openCheckoutPage(const PaymentRequest &request)
{
    const QUrl address = PaymentHandOff::checkoutAddress(checkoutServer(), paymentServer(), request);
    if (!address.isValid()) {
        paymentFailed(QString::fromLatin1(PaymentHandOff::kNotSecure));
        return;
    }
    meetingApp_Tellarion_Android *a = meetingApp_Tellarion_Android::instance();
    QWidget *host = a && a->window() ? static_cast<QWidget *>(a->window()) : window();
    closeBrowser();
    m_checkout = ui::WebView::create(host);
    placeCheckoutView();
    if (QWidget *w = m_checkout->widget())
        w->show();
    m_checkout->load(address);
}

void RegisterStep2::placeCheckoutView()
{
    if (!m_checkout)
        return;
    QWidget *host = m_checkout->widget() ? m_checkout->widget()->parentWidget() : nullptr;
    if (!host)
        return;
    // Below the action bar, the full width and the rest of the height. Qt
    // sizes in device-independent pixels, so the density class is the
    // design's own and the bar's height is used as it is.
    meetingApp_Tellarion_Android *a = meetingApp_Tellarion_Android::instance();
    const int bar = a && a->navigator() && a->navigator()->actionBar() ? a->navigator()->actionBar()->height() : 0;
    const int top = PaymentHandOff::webViewTop(bar, PaymentHandOff::kApplicationDPI);
    m_checkout->setViewport(QRect(0, top, host->width(), std::max(0, host->height() - top)));
}

void RegisterStep2::closeBrowser()
{
    if (!m_checkout)
        return;
    m_checkout->dispose();
    m_checkout = nullptr;
}

void RegisterStep2::sendExpressCheckout(const PaymentRequest &request)
{
    const QUrl address = PaymentHandOff::expressAddress(paymentServer());
    if (!address.isValid()) {
        paymentFailed(QString::fromLatin1(PaymentHandOff::kNotSecure));
        return;
    }
    delete m_paymentLoader;
    auto *fetch = new WebFetch(this);
    m_paymentLoader = fetch;
    connect(fetch, &WebFetch::done, this, &RegisterStep2::expressAnswered);
    fetch->start("POST", address, {QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded")},
                 PaymentHandOff::expressBody(request.registrantId), kMaxExpressAnswer);
}

void RegisterStep2::expressAnswered()
{
    WebFetch *fetch = m_paymentLoader;
    if (!fetch)
        return;
    fetch->deleteLater();
    m_paymentLoader = nullptr;
    if (!fetch->ok() || fetch->response().status / 100 != 2) {
        qWarning().noquote() << "RegisterStep2: the express checkout failed:" << paymentServer()
                             << (fetch->ok() ? QStringLiteral("HTTP status %1").arg(fetch->response().status) : fetch->error());
        paymentFailed(QString::fromLatin1(fetch->refusedForSecurity() ? PaymentHandOff::kSecurityRefusal
                                                                      : PaymentHandOff::kUnreachable));
        return;
    }
    const PaymentHandOff::ExpressAnswer answer = PaymentHandOff::readExpressAnswer(fetch->response().body);
    if (answer.error) {
        // The splash and the done button stay: the user may still come back done.
        showError(answer.text);
        return;
    }
    lbl_Splash->setText(QStringLiteral("The payment page opens in your browser, at %1. Press Done when you have paid.")
                            .arg(answer.address.host()));
    if (!ui::SystemBrowser::open(answer.address))
        showError(QStringLiteral("The payment page could not be opened in your browser: %1").arg(answer.address.host()));
}

void RegisterStep2::paymentFailed(const QString &text)
{
    showSplash(false);
    showBarButton(nullptr);
    showError(text);
}

} // namespace entry
