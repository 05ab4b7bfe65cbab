/*
 * Writes and reads the HTTP messages that carry the tunnel. Outgoing text is built by path,
 * request, response and pollBody, with httpMessage adding the headers common to both directions.
 * Incoming bytes go through parse, which either asks for more, fails, or returns one message and
 * the number of bytes it used. Nothing is remembered between calls, so the caller keeps the
 * buffer, passes it again from the start when more arrives and removes `used` bytes after a
 * message.
 */
#include "TunnelFraming.h"

#include <QStringList>

namespace rtmp {

namespace {
const char *commandWord(TunnelFraming::Command c)
{
    switch (c) {
    case TunnelFraming::Command::Open: return "open";
    case TunnelFraming::Command::Send: return "send";
    case TunnelFraming::Command::Idle: return "idle";
    case TunnelFraming::Command::Close: return "close";
    }
    return "open";
}

const char *reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    default: return "Error";
    }
}

// Leaves `used` at 0 and the message empty, so a failed step consumes nothing.
TunnelFraming::Step failStep(const QString &what)
{
    TunnelFraming::Step s;
    s.result = TunnelFraming::Result::Error;
    s.error = QStringLiteral("RTMPT: ") + what;
    return s;
}
} // namespace

// Open has a fixed path and ignores the other two arguments. Send with session "ab" and sequence 3
// gives "/send/ab/3".
QString TunnelFraming::path(Command command, const QString &session, quint64 sequence)
{
    if (command == Command::Open)
        return QStringLiteral("/open/1");
    return QStringLiteral("/%1/%2/%3").arg(QLatin1String(commandWord(command)), session).arg(sequence);
}

base::Expected<TunnelFraming::Path> TunnelFraming::parsePath(const QString &path)
{
    // The leading slash yields an empty first part: "/send/ab/3" splits into "", "send", "ab" and
    // "3".
    const QStringList parts = path.split(QLatin1Char('/'));
    // "", command, session-or-"1", sequence
    if (parts.size() < 3 || !parts[0].isEmpty())
        return base::fail(QStringLiteral("RTMPT: not a tunnel path: \"%1\"").arg(path));
    Path p;
    const QString &word = parts[1];
    // Open returns before the four-part check, since it has no session yet; what follows the word
    // is not examined.
    if (word == QLatin1String("open")) {
        p.command = Command::Open;
        return p;
    }
    if (word == QLatin1String("send"))
        p.command = Command::Send;
    else if (word == QLatin1String("idle"))
        p.command = Command::Idle;
    else if (word == QLatin1String("close"))
        p.command = Command::Close;
    else
        return base::fail(QStringLiteral("RTMPT: unknown tunnel command in \"%1\"").arg(path));
    if (parts.size() != 4 || parts[2].isEmpty())
        return base::fail(QStringLiteral("RTMPT: tunnel path without session and sequence: \"%1\"").arg(path));
    bool ok = false;
    p.session = parts[2];
    // The conversion reports failure for an empty part, for text that is not a number and for a
    // value beyond 64 bits.
    p.sequence = parts[3].toULongLong(&ok);
    if (!ok)
        return base::fail(QStringLiteral("RTMPT: bad sequence number in \"%1\"").arg(path));
    return p;
}

// Start lines and extra headers end in CRLF; the common headers and the body follow.
static QByteArray httpMessage(const QByteArray &head, const QByteArray &body)
{
    QByteArray out;
    // The 160 is spare room for the common headers. It only saves reallocation; the array would
    // still grow if it were too small.
    out.reserve(head.size() + body.size() + 160);
    out += head;
    out += "Content-Type: " + QByteArray(TunnelFraming::kContentType) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n";
    out += body;
    return out;
}

QByteArray TunnelFraming::request(const QString &host, const QString &path, const QByteArray &body)
{
    return httpMessage("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + "\r\n", body);
}

QByteArray TunnelFraming::response(int status, const QByteArray &body)
{
    return httpMessage("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n", body);
}

QByteArray TunnelFraming::pollBody(quint8 interval, const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 1);
    out.append(char(interval));
    out.append(data);
    return out;
}

TunnelFraming::Step TunnelFraming::parseRequest(QByteArrayView data, qsizetype maxBody)
{
    return parse(data, maxBody, true);
}

TunnelFraming::Step TunnelFraming::parseResponse(QByteArrayView data, qsizetype maxBody)
{
    return parse(data, maxBody, false);
}

TunnelFraming::Step TunnelFraming::parse(QByteArrayView data, qsizetype maxBody, bool request)
{
    const qsizetype end = data.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        // The cap applies while the end of the header is still missing, so a peer that never sends
        // the blank line cannot make the caller's buffer grow without end.
        if (data.size() > kMaxHeaderBytes)
            return failStep(QStringLiteral("HTTP header longer than %1 bytes").arg(kMaxHeaderBytes));
        return {};
    }
    if (end > kMaxHeaderBytes)
        return failStep(QStringLiteral("HTTP header longer than %1 bytes").arg(kMaxHeaderBytes));
    // Splitting at the line feed leaves a carriage return on the lines, which the trimmed() calls
    // below remove.
    const QList<QByteArray> lines = data.first(end).toByteArray().split('\n');
    Step s;
    Http &h = s.message;
    const QList<QByteArray> start = lines[0].trimmed().split(' ');
    if (request) {
        if (start.size() != 3 || !start[2].startsWith("HTTP/1."))
            return failStep(QStringLiteral("bad request line \"%1\"").arg(QString::fromLatin1(lines[0].trimmed())));
        h.method = QString::fromLatin1(start[0]);
        h.path = QString::fromUtf8(start[1]);
    } else {
        bool ok = false;
        if (start.size() < 2 || !start[0].startsWith("HTTP/1."))
            return failStep(QStringLiteral("bad status line \"%1\"").arg(QString::fromLatin1(lines[0].trimmed())));
        h.status = start[1].toInt(&ok);
        if (!ok || h.status < 100 || h.status > 999)
            return failStep(QStringLiteral("bad status code \"%1\"").arg(QString::fromLatin1(start[1])));
        // The reason may hold spaces, so the rest is joined again: "HTTP/1.1 404 Not Found" gives
        // "Not Found". With no reason the result is empty.
        h.reason = QString::fromLatin1(start.mid(2).join(' '));
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // Catches both a missing colon (-1) and an empty name (0).
        if (colon <= 0)
            return failStep(QStringLiteral("bad header line \"%1\"").arg(QString::fromLatin1(line)));
        // Names are stored in lower case because Http::header looks them up that way. A repeated
        // header replaces the earlier value.
        h.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // The body's end is found from Content-Length alone, so a body framed in another way could not
    // be cut out correctly.
    if (h.headers.contains("transfer-encoding"))
        return failStep(QStringLiteral("transfer encoding \"%1\" is not used by the tunnel")
                            .arg(QString::fromLatin1(h.headers.value("transfer-encoding"))));
    // Stays 0 when a response, or a request other than POST, declares no length; the message then
    // ends with its header.
    qsizetype length = 0;
    if (h.headers.contains("content-length")) {
        bool ok = false;
        const qlonglong n = h.headers.value("content-length").toLongLong(&ok);
        if (!ok || n < 0)
            return failStep(QStringLiteral("bad Content-Length \"%1\"")
                                .arg(QString::fromLatin1(h.headers.value("content-length"))));
        // Checked before the number is narrowed to qsizetype and before the body is waited for, so
        // an oversized body is refused on its header alone.
        if (n > maxBody)
            return failStep(QStringLiteral("body of %1 bytes exceeds the limit of %2").arg(n).arg(maxBody));
        length = qsizetype(n);
    } else if (request && h.method == QLatin1String("POST")) {
        return failStep(QStringLiteral("POST without Content-Length"));
    }
    const qsizetype bodyAt = end + 4;
    // The half-built step is thrown away and the header is parsed again next time. With `end` at
    // 100 and a length of 5, the body starts at 104 and `used` is 109; bytes after that belong to
    // the next message.
    if (data.size() - bodyAt < length)
        return {};
    h.body = data.sliced(bodyAt, length).toByteArray();
    s.result = Result::Message;
    s.used = bodyAt + length;
    return s;
}

} // namespace rtmp
