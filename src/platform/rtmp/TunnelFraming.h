#pragma once
// Framing of the HTTP tunnel (rtmpt): the chunk stream rides in the bodies of
// POST requests "/open/1", "/send/<session>/<n>", "/idle/<session>/<n>" and
// "/close/<session>/<n>" with the body type "application/x-fcs". The answer
// to open is the session id and a newline; the answer to send and idle opens
// with one byte, the interval the server asks the client to poll at (1 soon
// .. 0x21 slowly), followed by the server's bytes.
//
// A pure parser over bytes for both ends: one HTTP message per call,
// "need more" or an error, with the bytes it used. The declared body length
// is checked against a cap before the body is waited for.
#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace rtmp {

class TunnelFraming {
public:
    enum class Command { Open, Send, Idle, Close };
    struct Http {
        // Requests: method and path; responses: status and reason.
        QString method;
        QString path;
        int status = 0;
        QString reason;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    enum class Result { NeedMore, Message, Error };
    struct Step {
        Result result = Result::NeedMore;
        qsizetype used = 0;
        Http message;
        QString error;
    };
    // The parsed path of a tunnel request.
    struct Path {
        Command command = Command::Open;
        QString session;   // empty for open
        quint64 sequence = 0;
    };

    static constexpr const char *kContentType = "application/x-fcs";
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;

    static QString path(Command command, const QString &session, quint64 sequence);
    static base::Expected<Path> parsePath(const QString &path);

    // A POST of `body` to `path` (the open and idle requests carry one zero byte).
    static QByteArray request(const QString &host, const QString &path, const QByteArray &body);
    // A response with the tunnel's body type.
    static QByteArray response(int status, const QByteArray &body);
    // The body of a send/idle answer: the poll interval byte then the data.
    static QByteArray pollBody(quint8 interval, const QByteArray &data);

    static Step parseRequest(QByteArrayView data, qsizetype maxBody);
    static Step parseResponse(QByteArrayView data, qsizetype maxBody);

private:
    static Step parse(QByteArrayView data, qsizetype maxBody, bool request);
};

} // namespace rtmp
