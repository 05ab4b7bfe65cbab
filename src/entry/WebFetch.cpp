/*
 * Runs one HTTP exchange against a time limit and reports the end once. start() prepares the
 * exchange and the timer; whichever ends first reaches finish(), and the other is silenced.
 * Results are stored before done() goes out, so its handlers can read them at once.
 */
#include "WebFetch.h"

#include "remoting/HttpExchange.h"
#include "remoting/RemotingClient.h"
#include "shell/webservice/HostMap.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace entry {

WebFetch::WebFetch(QObject *parent) : QObject(parent) {}

WebFetch::~WebFetch()
{
    delete m_exchange;
}

void WebFetch::start(QByteArrayView method, const QUrl &url, const QList<QByteArray> &fields, const QByteArray &body,
                     qint64 maxBody)
{
    const QUrl mapped(HostMap::shared().mapAddress(url.toString(QUrl::FullyEncoded)));
    auto *exchange = new remoting::HttpExchange(this);
    m_exchange = exchange;
    exchange->setLimits(kMaxHeaderBytes, maxBody);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const auto extra = remoting::RemotingClient::shared().extraCaCertificates();
    if (!extra.isEmpty())
        tls.addCaCertificates(extra);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    exchange->setTlsConfiguration(tls);
    connect(exchange, &remoting::HttpExchange::finished, this, [this, exchange] {
        if (exchange->state() == remoting::HttpExchange::State::Done) {
            // Taken before finish(), which releases the exchange and tells handlers to read the
            // response.
            m_response = exchange->takeResponse();
            finish(true, {});
        } else {
            const QString why = exchange->error();
            // The kind of failure is recognised by words in the error text. It must be known
            // before finish(), as done() handlers ask for it.
            m_security = why.contains(QLatin1String("TLS"), Qt::CaseInsensitive)
                         || why.contains(QLatin1String("certificate"), Qt::CaseInsensitive);
            finish(false, why);
        }
    });
    m_timeout = clk::Clock::instance().singleShot(kTimeoutMs, [this] { finish(false, QStringLiteral("timed out")); }, this);
    exchange->start(mapped, remoting::HttpExchange::request(method, mapped, fields, body));
}

void WebFetch::finish(bool ok, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    m_ok = ok;
    m_error = error;
    if (m_exchange) {
        // A late end after a timeout no longer arrives here. Deletion is deferred because this may
        // run inside the exchange's own signal.
        m_exchange->disconnect(this);
        m_exchange->deleteLater();
    }
    // Nothing may follow this, since a handler may delete the fetch.
    emit done();
}

} // namespace entry
