/*
 * Parses an HTTP answer as a state machine driven by whatever bytes arrive. read() loops over the
 * data, takes a line or a run of body bytes according to m_state, and stops when it needs more,
 * has the whole answer or fails. The line parsers return an error text, empty for success, and
 * headerEnded() and chunkSizeLine() also choose the next state. Between calls, m_line holds an
 * unfinished line, m_remaining the body bytes still due and m_total the offset reached, so the
 * caller may split the answer anywhere.
 */
#include "HttpResponseReader.h"

#include <cstring>
#include <utility>

namespace remoting {

namespace {

// Body bytes are kept in pieces of this size at most.
constexpr qsizetype kPieceBytes = 256 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isTokenByte(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c))
        return true;
    // Zero is ruled out first because strchr() also finds the terminator of the string it
    // searches.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isControl(char c)
{
    // Read as unsigned, since a byte from 0x80 up may be negative as a char and would then count
    // as a control byte.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmedBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// A short printable form of outside bytes for an error text.
QString quoted(QByteArrayView bytes)
{
    QString out = QStringLiteral("'");
    for (const char c : bytes.first(qMin<qsizetype>(bytes.size(), 40))) {
        const auto u = static_cast<unsigned char>(c);
        // The quote and the backslash are escaped as well, so that outside bytes can't imitate the
        // closing quote or an escape.
        if (u >= 0x20 && u < 0x7f && c != '\'' && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out + (bytes.size() > 40 ? QStringLiteral("'...") : QStringLiteral("'"));
}

// Splits all values of a field into one list, as if they had been sent in a single comma-separated
// line. Empty items are skipped: "a, ,b" gives "a" and "b". The views point into the bytes of
// `values`, which must outlive them.
QList<QByteArrayView> commaList(const QList<QByteArray> &values)
{
    QList<QByteArrayView> out;
    for (const QByteArray &value : values) {
        QByteArrayView rest(value);
        while (!rest.isEmpty()) {
            const qsizetype comma = rest.indexOf(',');
            const QByteArrayView t = trimmedBlanks(comma < 0 ? rest : rest.first(comma));
            if (!t.isEmpty())
                out.append(t);
            rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
        }
    }
    return out;
}

} // namespace

HttpResponseReader::Line HttpResponseReader::takeLine(QByteArrayView data, qsizetype *pos, qsizetype limit,
                                                      QByteArray *line)
{
    const qsizetype rest = data.size() - *pos;
    const void *found = rest > 0 ? std::memchr(data.data() + *pos, '\n', size_t(rest)) : nullptr;
    if (!found) {
        // Without its end the line is already one byte longer than what came.
        if (m_line.size() + rest + 1 > limit)
            return Line::TooLong;
        m_line.append(data.sliced(*pos));
        *pos = data.size();
        return Line::Partial;
    }
    const qsizetype end = static_cast<const char *>(found) - data.data();
    // The limit covers the part kept from earlier reads and the line end. With a limit of 2, a
    // kept CR followed by LF just fits.
    if (m_line.size() + (end + 1 - *pos) > limit)
        return Line::TooLong;
    *line = std::exchange(m_line, {});
    line->append(data.sliced(*pos, end - *pos));
    *pos = end + 1;
    // Looked for only once the parts are joined, so a CR that ended one read and an LF that began
    // the next still make one line end.
    if (line->endsWith('\r'))
        line->chop(1);
    return Line::Complete;
}

HttpResponseReader::Line HttpResponseReader::takeHeaderLine(QByteArrayView data, qsizetype *pos, QByteArray *line)
{
    // Where the line began relative to `data`, negative when it began in an earlier read; it must
    // be worked out before takeLine() empties m_line. With 10 bytes kept and 7 more up to the LF,
    // it is -10, *pos becomes 7, and 17 bytes are charged to the header.
    const qsizetype before = *pos - m_line.size();
    const Line got = takeLine(data, pos, m_maxHeader - m_headerBytes, line);
    if (got == Line::Complete)
        m_headerBytes += *pos - before;
    return got;
}

// NeedMore comes only after all of `data` was used, while Message may leave bytes behind the
// answer unused. Every way out adds the bytes used to m_total, on which the offsets in later
// errors rest.
HttpResponseReader::Step HttpResponseReader::read(QByteArrayView data)
{
    if (m_state == State::Done)
        return {Result::Message, 0, {}};
    if (m_state == State::Failed)
        return {Result::Error, 0, m_error};
    qsizetype pos = 0;
    for (;;) {
        QByteArray line;
        // The offset in the whole answer at which the current line began. Kept bytes are already
        // in m_total, so they are taken off again: 100 bytes used with 10 of them in m_line gives
        // 90.
        const qint64 lineAt = m_total + pos - m_line.size();
        switch (m_state) {
        case State::StatusLine:
        case State::Fields:
        case State::Trailer: {
            const Line got = takeHeaderLine(data, &pos, &line);
            if (got == Line::Partial) {
                m_total += pos;
                return {Result::NeedMore, pos, {}};
            }
            if (got == Line::TooLong)
                return fail(QStringLiteral("header block exceeds the limit of %1 bytes in the line").arg(m_maxHeader),
                            lineAt, pos);
            QString error;
            if (m_state == State::StatusLine) {
                error = statusLine(line);
                if (error.isEmpty())
                    m_state = State::Fields;
            } else if (m_state == State::Trailer) {
                // Other trailer lines are dropped without being parsed or stored, though they
                // count against the header cap.
                if (line.isEmpty())
                    return message(pos);
            } else if (line.isEmpty()) {
                error = headerEnded();
                // No error does not mean a body follows: the state is Done when there is none, and
                // StatusLine again after an interim answer, in which case the loop goes on.
                if (error.isEmpty() && m_state == State::Done)
                    return message(pos);
            } else {
                error = fieldLine(line);
            }
            if (!error.isEmpty())
                return fail(error, lineAt, pos);
            break;
        }
        case State::ChunkSize: {
            const Line got = takeLine(data, &pos, kMaxChunkLineBytes, &line);
            if (got == Line::Partial) {
                m_total += pos;
                return {Result::NeedMore, pos, {}};
            }
            if (got == Line::TooLong)
                return fail(QStringLiteral("chunk-size line longer than %1 bytes").arg(kMaxChunkLineBytes), lineAt, pos);
            const QString error = chunkSizeLine(line);
            if (!error.isEmpty())
                return fail(error, lineAt, pos);
            break;
        }
        case State::ChunkEnd: {
            // A limit of 2 leaves room for CRLF or LF and nothing else, so surplus chunk data
            // fails here without being gathered up in search of a line end.
            const Line got = takeLine(data, &pos, 2, &line);
            if (got == Line::Partial) {
                m_total += pos;
                return {Result::NeedMore, pos, {}};
            }
            if (got == Line::TooLong || !line.isEmpty())
                return fail(QStringLiteral("chunk data not followed by a line end"), lineAt, pos);
            m_state = State::ChunkSize;
            break;
        }
        case State::LengthBody:
        case State::ChunkData: {
            const qsizetype n = qsizetype(qMin<qint64>(m_remaining, data.size() - pos));
            // m_remaining is above zero in both states, because a zero length or chunk size never
            // leads here; n is zero only when the data has run out.
            if (n == 0) {
                m_total += pos;
                return {Result::NeedMore, pos, {}};
            }
            keep(data.sliced(pos, n));
            pos += n;
            m_remaining -= n;
            if (m_remaining == 0) {
                if (m_state == State::LengthBody)
                    return message(pos);
                m_state = State::ChunkEnd;
                // Sent after the chunk's last bytes went through keep(). The zero-size chunk that
                // closes the body goes straight to the trailer and gives no such mark.
                if (m_sink)
                    m_sink({}, true);
            }
            break;
        }
        case State::UntilClose: {
            const qsizetype n = data.size() - pos;
            if (m_bodyBytes + n > m_maxBody) {
                // Failed at the first byte past the cap, however the bytes came.
                const qsizetype fits = qsizetype(m_maxBody - m_bodyBytes);
                // The full size is unknown here, so the error names the smallest one that is too
                // large. With a cap of 10, 8 bytes read and 5 arriving, it reports 11 bytes at the
                // offset 2 bytes further on; those 2 are counted as used but not kept.
                return fail(tooLarge(m_maxBody + 1), m_total + pos + fits, pos + fits);
            }
            keep(data.sliced(pos));
            m_total += data.size();
            return {Result::NeedMore, data.size(), {}};
        }
        case State::Done:
        case State::Failed:
            Q_UNREACHABLE();
        }
    }
}

HttpResponseReader::Step HttpResponseReader::finish()
{
    // m_headerBytes counts complete lines only, so the unfinished one is added.
    const qint64 headerSoFar = m_headerBytes + m_line.size();
    switch (m_state) {
    case State::Done:
        return {Result::Message, 0, {}};
    case State::Failed:
        return {Result::Error, 0, m_error};
    // The one body framing for which the close of the connection is the regular end.
    case State::UntilClose:
        return message(0);
    case State::StatusLine:
        if (headerSoFar == 0)
            return fail(QStringLiteral("connection closed before any answer"), m_total, 0);
        [[fallthrough]];
    case State::Fields:
        return fail(QStringLiteral("connection closed in the header block after %1 bytes").arg(headerSoFar), m_total, 0);
    case State::LengthBody:
        // The declared length is not stored, but read and remaining bytes add up to it: 40 read
        // and 60 due gives "40 of 100".
        return fail(QStringLiteral("connection closed after %1 of %2 body bytes").arg(m_bodyBytes).arg(m_bodyBytes + m_remaining),
                    m_total, 0);
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkEnd:
    case State::Trailer:
        break;
    }
    // Even in the trailer, with all chunk data read, the answer is incomplete until the empty line
    // comes.
    return fail(QStringLiteral("connection closed inside the chunked body after %1 body bytes").arg(m_bodyBytes), m_total, 0);
}

HttpResponse HttpResponseReader::takeResponse()
{
    HttpResponse out = std::move(m_response);
    m_response = {};
    // A body that fits one piece is moved out without a copy. The pieces and m_response are
    // emptied either way, so a second call returns a blank answer.
    if (m_pieces.size() == 1) {
        out.body = std::move(m_pieces.first());
    } else {
        out.body.reserve(m_bodyBytes);
        for (const QByteArray &piece : std::as_const(m_pieces))
            out.body += piece;
    }
    m_pieces.clear();
    return out;
}

QString HttpResponseReader::statusLine(QByteArrayView line)
{
    // The size test comes first and guards the fixed indexes after it. In "HTTP/1.1 200 OK" the
    // version digits are at 5 and 7, the status at 9 to 11 and the reason from 13; "HTTP/1.1 200"
    // with no reason is accepted too.
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/") && isDigit(line[5]) && line[6] == '.'
        && isDigit(line[7]) && line[8] == ' ' && isDigit(line[9]) && isDigit(line[10]) && isDigit(line[11])
        && (line.size() == 12 || line[12] == ' ');
    if (!shaped)
        return QStringLiteral("not an HTTP status line: %1").arg(quoted(line));
    if (line[5] != '1')
        return QStringLiteral("HTTP version %1 is not 1.x").arg(quoted(line.first(8)));
    const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (status < 100 || status > 599)
        return QStringLiteral("status code %1 out of range").arg(quoted(line.sliced(9, 3)));
    const QByteArrayView reason = line.size() > 13 ? line.sliced(13) : QByteArrayView();
    for (const char c : reason) {
        if (isControl(c))
            return QStringLiteral("control byte 0x%1 in the status line").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    m_response.minorVersion = line[7] - '0';
    m_response.status = status;
    m_response.reason = reason.toByteArray();
    return {};
}

QString HttpResponseReader::fieldLine(QByteArrayView line)
{
    // The line is not empty, as front() requires: read() sends empty lines to headerEnded()
    // instead.
    if (isBlank(line.front()))
        return QStringLiteral("field line folded onto the one before: %1").arg(quoted(line));
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return QStringLiteral("field line without a name and ':': %1").arg(quoted(line));
    const QByteArrayView name = line.first(colon);
    for (const char c : name) {
        // This also refuses a blank between the name and the colon, as in "Name : value".
        if (!isTokenByte(c))
            return QStringLiteral("byte 0x%1 in field name %2").arg(uchar(c), 2, 16, QLatin1Char('0')).arg(quoted(name));
    }
    const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
    for (const char c : value) {
        if (isControl(c))
            return QStringLiteral("control byte 0x%1 in the value of field %2").arg(uchar(c), 2, 16, QLatin1Char('0')).arg(quoted(name));
    }
    m_response.fields.append({name.toByteArray(), value.toByteArray()});
    return {};
}

QString HttpResponseReader::headerEnded()
{
    const int status = m_response.status;
    if (status == 101)
        return QStringLiteral("101 Switching Protocols answers no request of ours");
    if (status < 200) {
        // An interim answer: the final one follows (its bytes still count against the cap).
        m_response = {};
        m_state = State::StatusLine;
        return {};
    }
    // values() returns a temporary list, but its byte arrays share their data with
    // m_response.fields, so these views hold as long as the fields are left unchanged.
    const QList<QByteArrayView> codings = commaList(m_response.values("transfer-encoding"));
    for (qsizetype i = 0; i < codings.size(); ++i) {
        // Only a single "chunked" gets through: "gzip, chunked" fails at its first item, and so
        // does "chunked, chunked".
        const bool lastChunked = i == codings.size() - 1 && codings[i].compare("chunked", Qt::CaseInsensitive) == 0;
        if (!lastChunked)
            return QStringLiteral("transfer coding %1 is not supported").arg(quoted(codings[i]));
    }
    qint64 length = -1;
    for (const QByteArrayView item : commaList(m_response.values("content-length"))) {
        // Eighteen digits always fit a qint64, so the conversion can't overflow. Signs fail the
        // digit test below. A repeated equal length such as "5, 5" is accepted, "5, 6" is not.
        bool digits = item.size() <= 18;
        for (const char c : item)
            digits = digits && isDigit(c);
        const qint64 value = digits ? item.toLongLong() : -1;
        if (value < 0)
            return QStringLiteral("bad Content-Length %1").arg(quoted(item));
        if (length >= 0 && value != length)
            return QStringLiteral("Content-Length values differ (%1 and %2)").arg(length).arg(value);
        length = value;
    }
    m_headerDone = true;
    // Tested before the lengths because a 304 may carry the Content-Length of a body it does not
    // send; waiting for those bytes would stall the exchange.
    if (status == 204 || status == 304) {
        m_state = State::Done;
    } else if (!codings.isEmpty()) {
        m_state = State::ChunkSize;
    } else if (length >= 0) {
        if (length > m_maxBody)
            return tooLarge(length);
        m_remaining = length;
        m_state = length == 0 ? State::Done : State::LengthBody;
    } else {
        m_state = State::UntilClose;
    }
    return {};
}

QString HttpResponseReader::chunkSizeLine(QByteArrayView line)
{
    qint64 size = 0;
    qsizetype i = 0;
    for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
        // A sixteenth hex digit is refused, leading zeros included; fifteen stay below 2^60, so
        // `size` can't overflow.
        if (i == 15)
            return QStringLiteral("chunk size %1 has too many digits").arg(quoted(line));
        size = size * 16 + hexValue(line[i]);
    }
    const qsizetype digits = i;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    // After the digits and blanks only the end or an extension may follow, and the extension is
    // ignored: "1A;x=y" is a chunk of 26 bytes, "1A x" an error.
    if (digits == 0 || (i < line.size() && line[i] != ';'))
        return QStringLiteral("bad chunk size %1").arg(quoted(line));
    if (size == 0) {
        m_state = State::Trailer;
        return {};
    }
    if (m_bodyBytes + size > m_maxBody)
        return tooLarge(m_bodyBytes + size);
    m_remaining = size;
    m_state = State::ChunkData;
    return {};
}

// Callers have checked the body cap before this. A sink gets a view into the data passed to
// read(), so it must copy what it needs after the call.
void HttpResponseReader::keep(QByteArrayView bytes)
{
    m_bodyBytes += bytes.size();
    if (m_sink) {
        m_sink(bytes, false);
        return;
    }
    while (!bytes.isEmpty()) {
        if (m_pieces.isEmpty() || m_pieces.last().size() >= kPieceBytes) {
            m_pieces.append(QByteArray());
            // Only later pieces reserve their full size; the first grows with its content, so a
            // short body doesn't take up a whole piece. 300 KiB end up as pieces of 256 and 44
            // KiB.
            if (m_pieces.size() > 1)
                m_pieces.last().reserve(kPieceBytes);
        }
        QByteArray &last = m_pieces.last();
        const qsizetype n = qMin(bytes.size(), kPieceBytes - last.size());
        last.append(bytes.first(n));
        bytes = bytes.sliced(n);
    }
}

QString HttpResponseReader::tooLarge(qint64 size) const
{
    return QStringLiteral("answer of %1 bytes exceeds the limit of %2").arg(size).arg(m_maxBody);
}

// Final: the text is kept in m_error so that later read() and finish() calls return the same
// error.
HttpResponseReader::Step HttpResponseReader::fail(const QString &what, qint64 offset, qsizetype used)
{
    m_state = State::Failed;
    m_error = QStringLiteral("HTTP answer: %1 at offset %2").arg(what).arg(offset);
    m_total += used;
    return {Result::Error, used, m_error};
}

HttpResponseReader::Step HttpResponseReader::message(qsizetype used)
{
    m_state = State::Done;
    m_total += used;
    return {Result::Message, used, {}};
}

} // namespace remoting
