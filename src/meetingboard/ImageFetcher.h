#pragma once
// Fetches one board picture through the app's own HTTP stack: only from an
// address the board's policy allows, with a body cap and a time limit on the
// app's clock, following at most a few redirects and only within the same
// scheme, host and port. The picture is decoded with an allocation limit.
//
// Exactly one of httpError(), ioError() or finished() ends a fetch; progress()
// comes before it while the body arrives. Nothing is emitted from start().
#include "ImageSourcePolicy.h"
#include "clock/Clock.h"

#include <QImage>
#include <QObject>
#include <QPointer>

namespace remoting {
class HttpExchange;
}

namespace meetingboard {

class ImageFetcher : public QObject {
    Q_OBJECT
public:
    explicit ImageFetcher(ImageSourcePolicy policy, QObject *parent = nullptr);
    ~ImageFetcher() override;

    void start(const QUrl &url);
    // Stops the fetch; nothing more is emitted.
    void cancel();
    // Why the last fetch failed (for logs and tests), or empty.
    QString failure() const { return m_failure; }

    // Decodes a picture from bytes within the policy's pixel limit.
    static QImage decode(const QByteArray &bytes, QString *why);

signals:
    void progress(qint64 received, qint64 expected);
    void httpError(int status);
    void ioError();
    void finished(const QImage &picture);

private:
    void request(const QUrl &url);
    void onHeader();
    void onBody(const QByteArray &bytes);
    void onExchangeFinished();
    void follow(const QUrl &next);
    void failIo(const QString &why);

    ImageSourcePolicy m_policy;
    QUrl m_origin;
    QUrl m_url;
    int m_redirects = 0;
    QPointer<remoting::HttpExchange> m_exchange;
    clk::Timer m_deadline;
    QString m_failure;
    QByteArray m_body;
    qint64 m_expected = 0;
};

} // namespace meetingboard
