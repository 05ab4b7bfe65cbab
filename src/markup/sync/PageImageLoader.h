#pragma once
// Fetches one page image over the app's own HTTP stack and decodes it, for
// the markup canvas. Only an address on the account's data server (its scheme,
// host and port) with the path "/nstorage/exhibitImage.php" is fetched; the
// address is parsed once and sent as it stands, an answer other than 200
// (a redirect included) is a failure, the body is capped, the whole exchange
// is bounded in time, and the picture is decoded only when its declared size
// stays within the pixel cap.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include "clock/Clock.h"

namespace remoting {
class HttpExchange;
}

namespace markup {

class PageImageLoader : public QObject {
    Q_OBJECT
public:
    static inline const QString IMAGE_PATH = QStringLiteral("/nstorage/exhibitImage.php");
    static constexpr qint64 MAX_BODY_BYTES = 32 * 1024 * 1024;
    static constexpr qint64 MAX_PIXELS = 40LL * 1000 * 1000;
    static constexpr int TIMEOUT_MS = 30000;

    // `dataServer`: the account's data-server scheme and host ("https://host[:port]").
    explicit PageImageLoader(const QString &dataServer, QObject *parent = nullptr);
    ~PageImageLoader() override;

    void setTlsConfiguration(const QSslConfiguration &tls) { m_tls = tls; }
    // The data server's scheme ("https" or "http"), "" when it has none.
    QString dataServerScheme() const { return m_server.isValid() ? m_server.scheme().toLower() : QString(); }
    // The address to fetch, or an invalid one when it may not be fetched.
    QUrl allowedAddress(const QString &address) const;
    // Starts a load (dropping one under way); failed() when the address is refused.
    void load(const QString &address);
    void cancel();

    // Decodes `bytes` within the pixel cap; a null picture when it may not.
    static QImage decode(const QByteArray &bytes, QString *error = nullptr);

signals:
    void loaded(const QImage &image);
    void failed(const QString &why);

private:
    void fail(const QString &why);

    QUrl m_server;
    QSslConfiguration m_tls = QSslConfiguration::defaultConfiguration();
    QPointer<remoting::HttpExchange> m_exchange;
    clk::Timer m_timeout;
};

} // namespace markup
