/*
 * Looks an address up among the kept images and, failing that, starts one HTTPS exchange whose end
 * comes back through finished(). Meanwhile the caller's callback waits in m_done and the address
 * in m_address. Only an image that decodes is kept; a refused address or a failed fetch reaches
 * the callback as a null image with an error text.
 */
#include "PageImageCache.h"

#include "FileStorageTls.h"
#include "PageImage.h"
#include "remoting/HttpExchange.h"

#include <QUrl>

PageImageCache::~PageImageCache()
{
    cancel();
}

bool PageImageCache::contains(const QString &address) const
{
    for (const auto &entry : m_entries)
        if (entry.first == address)
            return true;
    return false;
}

void PageImageCache::keep(const QString &address, const QImage &image)
{
    // Dropping the old entry first keeps one entry per address and makes the new one the most
    // recent; a 21st address then pushes out the oldest.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).first == address) {
            m_entries.remove(i);
            break;
        }
    m_entries.append({address, image});
    while (m_entries.size() > kEntries)
        m_entries.removeFirst();
}

void PageImageCache::cancel()
{
    // The callback of a cancelled load is dropped without being called.
    m_done = nullptr;
    if (m_exchange) {
        m_exchange->abort();
        m_exchange->deleteLater();
    }
    m_exchange = nullptr;
}

void PageImageCache::clear()
{
    cancel();
    m_entries.clear();
}

void PageImageCache::load(const QString &address, Done done)
{
    cancel();
    for (const auto &entry : std::as_const(m_entries))
        if (entry.first == address) {
            // Copied out because keep() removes the entry that this reference points into.
            const QImage image = entry.second;
            keep(address, image);
            done(image, QString());
            return;
        }
    const QUrl url(address);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        done({}, QStringLiteral("not a file-storage address"));
        return;
    }
    ++m_fetches;
    m_address = address;
    m_done = std::move(done);
    m_exchange = new remoting::HttpExchange(this);
    m_exchange->setLimits(64 * 1024, kMaxAnswerBytes);
    m_exchange->setTlsConfiguration(FileStorageTls::configuration());
    connect(m_exchange, &remoting::HttpExchange::finished, this, &PageImageCache::finished);
    m_exchange->start(url, remoting::HttpExchange::request("GET", url, {}, {}));
}

void PageImageCache::finished()
{
    remoting::HttpExchange *exchange = m_exchange;
    if (!exchange)
        return;
    // Both members are emptied before the callback runs, so it may itself call load() and start a
    // new exchange.
    m_exchange = nullptr;
    exchange->deleteLater();
    Done done = std::exchange(m_done, nullptr);
    if (!done)
        return;
    if (exchange->state() != remoting::HttpExchange::State::Done) {
        done({}, exchange->error());
        return;
    }
    const remoting::HttpResponse answer = exchange->takeResponse();
    if (answer.status < 200 || answer.status > 299) {
        done({}, QStringLiteral("the service answered %1").arg(answer.status));
        return;
    }
    QString error;
    const QImage image = PageImage::decode(answer.body, &error);
    if (image.isNull()) {
        done({}, error);
        return;
    }
    // Kept before the callback runs, as a load() made from there would overwrite m_address.
    keep(m_address, image);
    done(image, QString());
}
