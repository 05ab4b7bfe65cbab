#pragma once
// One HTTP request to the file-storage service whose answer or failure comes
// as an event, always in a later turn of the event loop (never while it is
// being made). GET puts the fields into the query, POST sends them as an
// url-encoded form. The answer is capped (kMaxAnswerBytes) and bounded in
// time (timeoutMs); an HTTP error status, a failed connection or TLS
// verification, and an answer that cannot be decoded are failures.
//
// Result format "object": an XML answer becomes nested keyed records (an
// element with only text is its text), a plain-text answer stays text.
// text() is the answer's body as UTF-8 in either case.
#include "amf/AmfValue.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include "clock/Clock.h"

namespace remoting {
class HttpExchange;
}

class ExternalContentLoader : public QObject {
    Q_OBJECT
public:
    static inline const QString CONTENT_READY = QStringLiteral("content_ready");
    static inline const QString CONTENT_ERROR = QStringLiteral("content_error");
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultTimeoutMs = 60000;

    using Fields = QList<QPair<QString, QString>>;

    ExternalContentLoader(const QUrl &address, const QString &method = QStringLiteral("GET"), const Fields &fields = {},
                          const QString &resultFormat = QStringLiteral("object"), QObject *parent = nullptr,
                          int timeoutMs = kDefaultTimeoutMs);
    ~ExternalContentLoader() override;

    const amf::Value &data() const { return m_data; }
    // The decoded answer's member "root"; undefined while there is none.
    amf::Value root() const { return m_data.isRecord() ? m_data.get(QStringLiteral("root")) : amf::Value(); }
    QString text() const { return m_text; }
    int status() const { return m_status; }
    QString errorMessage() const { return m_errorMessage; }

    void cancelLoadRequest();

    static QByteArray formEncoded(const Fields &fields);
    // Nested records of an XML document; undefined when it does not parse.
    static amf::Value decodeXml(const QByteArray &xml);

signals:
    void contentReady();
    void contentError();

private:
    void finished();
    void failed(const QString &why);

    QPointer<remoting::HttpExchange> m_exchange;
    clk::Timer m_timeout;
    amf::Value m_data;
    QString m_text;
    int m_status = 0;
    QString m_errorMessage;
    QString m_format;
    bool m_over = false;
};
