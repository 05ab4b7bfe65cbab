/*
 * Downloads one picture at a time and decodes it. start() checks the address and sets a deadline,
 * request() opens an exchange, and the exchange's signals lead through header, body pieces and
 * finish, with a redirect looping back to request(). The outcome is a picture, an HTTP status or
 * an I/O error, the failures leaving their text in m_failure. cancel() is the shared clean-up and
 * emits nothing; it runs before an outcome is signalled, so a slot may call start() again at once.
 */
#include "ImageFetcher.h"

#include "remoting/HttpExchange.h"

#include <QBuffer>
#include <QImageReader>
#include <QSslConfiguration>

namespace meetingboard {

namespace {
// A missing port takes the scheme's default, so https without a port equals https on 443, while
// http and https on one host differ.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && port(a) == port(b);
}
} // namespace

ImageFetcher::ImageFetcher(ImageSourcePolicy policy, QObject *parent) : QObject(parent), m_policy(std::move(policy)) {}

ImageFetcher::~ImageFetcher()
{
    cancel();
}

void ImageFetcher::start(const QUrl &url)
{
    cancel();
    m_failure.clear();
    m_redirects = 0;
    m_origin = url;
    if (!m_policy.allows(url)) {
        m_failure = QStringLiteral("address refused: %1").arg(url.toDisplayString());
        // Handed to defer() so that a refusal is not signalled from inside start().
        clk::Clock::instance().defer([this] { emit ioError(); }, this);
        return;
    }
    // One deadline covers the whole download: redirects go through request(), which does not
    // restart it.
    m_deadline = clk::Clock::instance().singleShot(m_policy.timeoutMs, [this] {
        failIo(QStringLiteral("no picture within %1 ms").arg(m_policy.timeoutMs));
    }, this);
    request(url);
}

void ImageFetcher::request(const QUrl &url)
{
    m_url = url;
    m_body.clear();
    m_expected = 0;
    if (m_exchange) {
        // Disconnected first, so that aborting cannot call back into this object. Deletion waits
        // because a redirect arrives here from within this exchange's own signal.
        m_exchange->disconnect(this);
        m_exchange->abort();
        m_exchange->deleteLater();
    }
    auto *exchange = new remoting::HttpExchange(this);
    m_exchange = exchange;
    exchange->setLimits(remoting::HttpResponseReader::kDefaultMaxHeaderBytes, m_policy.maxBytes);
    exchange->setTlsConfiguration(QSslConfiguration::defaultConfiguration()); // the system's CAs, peers verified
    exchange->setStreaming(true);
    connect(exchange, &remoting::HttpExchange::headerReceived, this, &ImageFetcher::onHeader);
    connect(exchange, &remoting::HttpExchange::bodyReceived, this, &ImageFetcher::onBody);
    connect(exchange, &remoting::HttpExchange::finished, this, &ImageFetcher::onExchangeFinished);
    exchange->start(url, remoting::HttpExchange::request("GET", url, {QByteArrayLiteral("Accept: image/*")}, {}));
}

void ImageFetcher::cancel()
{
    m_deadline.stop();
    if (m_exchange) {
        m_exchange->disconnect(this);
        m_exchange->abort();
        m_exchange->deleteLater();
        m_exchange = nullptr;
    }
}

void ImageFetcher::failIo(const QString &why)
{
    cancel();
    m_failure = why;
    emit ioError();
}

void ImageFetcher::onHeader()
{
    const remoting::HttpResponse &head = m_exchange->head();
    const int status = head.status;
    if (status >= 300 && status < 400) {
        const QByteArray location = head.value("Location").trimmed();
        // A relative address resolves against the current hop, not the first address.
        const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
        if (location.isEmpty() || !next.isValid())
            return failIo(QStringLiteral("redirect without an address"));
        follow(next);
        return;
    }
    if (status < 200 || status > 299) {
        cancel();
        m_failure = QStringLiteral("HTTP status %1").arg(status);
        emit httpError(status);
        return;
    }
    bool known = false;
    const qint64 expected = head.value("Content-Length").trimmed().toLongLong(&known);
    // A missing, malformed or non-positive length is passed on to progress() as 0.
    m_expected = known && expected > 0 ? expected : 0;
}

void ImageFetcher::follow(const QUrl &next)
{
    // Compared with the first address rather than the last hop, so a chain of redirects cannot
    // drift away step by step.
    if (!sameOrigin(next, m_origin) || !m_policy.allows(next))
        return failIo(QStringLiteral("redirect to another host refused: %1").arg(next.toDisplayString()));
    // Counted before the test, so kMaxRedirects hops are followed and the next one fails.
    if (++m_redirects > ImageSourcePolicy::kMaxRedirects)
        return failIo(QStringLiteral("too many redirects"));
    request(next);
}

void ImageFetcher::onBody(const QByteArray &bytes)
{
    // Checked before appending, so the buffer stays within the limit even when the length was not
    // announced.
    if (m_body.size() + bytes.size() > m_policy.maxBytes)
        return failIo(QStringLiteral("picture larger than %1 bytes").arg(m_policy.maxBytes));
    m_body += bytes;
    emit progress(m_body.size(), m_expected);
}

void ImageFetcher::onExchangeFinished()
{
    remoting::HttpExchange *exchange = m_exchange;
    if (!exchange)
        return;
    if (exchange->state() != remoting::HttpExchange::State::Done) {
        failIo(exchange->error());
        return;
    }
    QString why;
    const QImage picture = decode(m_body, &why);
    cancel();
    m_body.clear();
    if (picture.isNull()) {
        m_failure = why;
        emit ioError();
        return;
    }
    emit finished(picture);
}

QImage ImageFetcher::decode(const QByteArray &bytes, QString *why)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Four bytes per pixel, shifted down to MiB: a cap of 16777216 pixels would give 64.
    reader.setAllocationLimit(int((ImageSourcePolicy::kMaxPixels * 4) >> 20)); // in MiB
    const QSize size = reader.size();
    // Turns an oversized picture away before its pixels are decoded. When the reader cannot tell
    // the size in advance, the allocation limit still applies.
    if (size.isValid() && qint64(size.width()) * size.height() > ImageSourcePolicy::kMaxPixels) {
        *why = QStringLiteral("picture of %1 by %2 is too large").arg(size.width()).arg(size.height());
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull())
        *why = QStringLiteral("picture not readable: %1").arg(reader.errorString());
    return picture;
}

} // namespace meetingboard
