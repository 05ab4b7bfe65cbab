/*
 * Checks an image address against the data server, fetches it with one HTTP exchange at a time and
 * turns the body into a QImage. load() drops an exchange under way before starting its own, and
 * the outcome reaches the owner as loaded() or failed(). m_exchange marks the current exchange:
 * the finished handler compares its own against it and ignores one that has been replaced.
 */
#include "PageImageLoader.h"

#include "remoting/HttpExchange.h"

#include <QBuffer>
#include <QImageReader>

namespace markup {

PageImageLoader::PageImageLoader(const QString &dataServer, QObject *parent)
    : QObject(parent), m_server(dataServer, QUrl::StrictMode)
{
}

PageImageLoader::~PageImageLoader() { cancel(); }

QUrl PageImageLoader::allowedAddress(const QString &address) const
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !m_server.isValid() || (scheme != u"https" && scheme != u"http"))
        return {};
    // A port left out counts as the scheme's default: an https address without a port matches a
    // server given with port 443, but not one with 8443.
    if (scheme != m_server.scheme().toLower() || url.host().isEmpty()
        || url.host().compare(m_server.host(), Qt::CaseInsensitive) != 0
        || url.port(scheme == u"https" ? 443 : 80) != m_server.port(scheme == u"https" ? 443 : 80))
        return {};
    if (!url.userInfo().isEmpty() || url.path(QUrl::FullyEncoded) != IMAGE_PATH || url.hasFragment())
        return {};
    return url;
}

void PageImageLoader::cancel()
{
    m_timeout.stop();
    if (m_exchange) {
        m_exchange->abort();
        m_exchange->deleteLater();
    }
    m_exchange = nullptr;
}

void PageImageLoader::fail(const QString &why)
{
    // The exchange is dropped before the signal goes out, so a slot that calls load() from
    // failed() keeps its new exchange.
    cancel();
    emit failed(why);
}

void PageImageLoader::load(const QString &address)
{
    cancel();
    const QUrl url = allowedAddress(address);
    if (url.isEmpty()) {
        // Told on the next turn, as a fetch's failure would be.
        clk::Clock::instance().defer([this] { emit failed(QStringLiteral("page image address refused")); }, this);
        return;
    }
    auto *x = new remoting::HttpExchange(this);
    m_exchange = x;
    x->setLimits(16 * 1024, MAX_BODY_BYTES);
    x->setTlsConfiguration(m_tls);
    connect(x, &remoting::HttpExchange::finished, this, [this, x] {
        if (x != m_exchange)
            return;
        m_timeout.stop();
        if (x->state() != remoting::HttpExchange::State::Done)
            return fail(x->error());
        const remoting::HttpResponse answer = x->takeResponse();
        m_exchange = nullptr;
        x->deleteLater();
        if (answer.status != 200) {
            emit failed(QStringLiteral("page image: status %1").arg(answer.status));
            return;
        }
        QString error;
        const QImage image = decode(answer.body, &error);
        if (image.isNull())
            emit failed(error);
        else
            emit loaded(image);
    });
    m_timeout = clk::Clock::instance().singleShot(TIMEOUT_MS, [this] { fail(QStringLiteral("page image: timed out")); }, this);
    x->start(url, remoting::HttpExchange::request("GET", url, {"Accept: image/*"}, {}));
}

QImage PageImageLoader::decode(const QByteArray &bytes, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The width is widened before multiplying: 100000 by 100000 is ten thousand million, more than
    // an int holds. A format that can't report its size up front gives an invalid one and is
    // refused too.
    if (!size.isValid() || qint64(size.width()) * size.height() > MAX_PIXELS) {
        if (error)
            *error = QStringLiteral("page image: size %1x%2 not accepted").arg(size.width()).arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("page image: ") + reader.errorString();
    return image;
}

} // namespace markup
