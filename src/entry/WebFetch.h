#pragma once
// One bounded HTTP(S) request of the entry screens (a logo, the payment
// server's express checkout) through the app's own HTTP reader: the address's
// host mapped through the host map, TLS verified against the system's
// authorities and the configured test authority, the answer's header block
// and body capped, and a time limit on the app clock. No redirect is followed.
//
// done() is emitted once, later, never from start(); deleting the fetch
// drops its connection and nothing is emitted.
#include "clock/Clock.h"
#include "remoting/HttpResponse.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace remoting {
class HttpExchange;
}

namespace entry {

class WebFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

    explicit WebFetch(QObject *parent = nullptr);
    ~WebFetch() override;

    void start(QByteArrayView method, const QUrl &url, const QList<QByteArray> &fields, const QByteArray &body,
               qint64 maxBody);

    // After done(): whether a whole answer came (of any status), and why not.
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // The TLS peer could not be verified.
    bool refusedForSecurity() const { return m_security; }
    const remoting::HttpResponse &response() const { return m_response; }

signals:
    void done();

private:
    void finish(bool ok, const QString &error);

    QPointer<remoting::HttpExchange> m_exchange;
    clk::Timer m_timeout;
    remoting::HttpResponse m_response;
    bool m_ok = false;
    bool m_security = false;
    bool m_finished = false;
    QString m_error;
};

} // namespace entry
