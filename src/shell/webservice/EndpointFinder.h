#pragma once
// Finds an account's gateway: a GET of "https://" + domain + "/getamf.php",
// and when that gives no answer (no TLS there, a refused or failed
// connection, no answer in time, an error status) the same over "http://",
// for servers that only answer there; the body is the gateway address. The
// domain goes through the host map. Each attempt is capped (a 16 KiB header
// block, a 64 KiB answer, a declared length past it refused at once) and
// limited to kAttemptMs. Starts on construction; the outcome always arrives
// later, as an EndpointFinderEvent on the finder, so a caller subscribes
// right after making it. Deleting the finder drops its connection.
//
// The answer decides where passwords and keys are sent, so it is checked: a
// body that is empty after trimming white space is a "Result" of "" (the
// current data server), an absolute http or https address is a "Result" of
// the trimmed address, and anything else is an "Error". A domain that is not
// a plain host (with port) is an "Error" too, without any request, and so is
// an answer over 64 KiB. An https answer that arrived whole and was refused
// is not asked again over http.
#include "EndpointFinderEvent.h"
#include "ui/EventTarget.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QUrl>

namespace remoting {
class HttpGet;
}

class EndpointFinder : public QObject, public ui::EventTarget<EndpointFinderEvent> {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    static constexpr int kAttemptMs = 10000;

    explicit EndpointFinder(const QString &domain, QObject *parent = nullptr);
    ~EndpointFinder() override;

    // The gateway address found; "" until a "Result" arrives.
    QString amfEndpoint;
    // The last answer's text (the body, or the reason for an "Error").
    QString responseText() const { return m_response; }
    // The addresses asked, in order.
    QList<QUrl> asked() const { return m_asked; }

    // Checks a lookup answer: the address to use, or why it is refused.
    static bool acceptAnswer(const QByteArray &body, QString *addressOrReason);
    // Why a lookup of `domain` failed, as a person reads it: "The server
    // nowhere.example was not found." for an unknown name.
    static QString failureText(const QString &domain, QAbstractSocket::SocketError socketError, int httpStatus, const QString &why);

private:
    void ask(const QString &scheme);
    void finished();
    void fail(const QString &reason);

    remoting::HttpGet *m_get = nullptr;
    QString m_domain; // as the caller named it, for the messages
    QString m_host;
    QList<QUrl> m_asked;
    QString m_secureFailure;
    QString m_response;
};
