#pragma once
// The reading half of an HTTP/1.x exchange: a pure reader of one answer over
// bytes. Feed it what arrived (from the first unused byte on); it keeps what
// it needs and answers "need more", "message" (the answer is complete) or an
// error, with the bytes it used. When the peer closes the connection, finish()
// says whether what came was a whole answer.
//
// Both parts of the answer are capped, and each cap is checked as the bytes
// arrive, before they are kept: the header block (status line, fields, the
// trailer of a chunked body, any interim 1xx answers before the final one)
// may not pass maxHeaderBytes, so an endless header line or an endless run of
// fields fails as soon as it passes the cap; the body may not pass
// maxBodyBytes, and a declared Content-Length or chunk size that would take it
// past is refused before any of it is kept. A chunk-size line may not pass
// kMaxChunkLineBytes.
//
// The body is framed by chunked transfer coding, Content-Length, or the end
// of the connection (in that order of precedence); 204 and 304 have none.
// Lines may end in CRLF or a bare LF. Field lines folded over several lines,
// field names with blanks or other non-token bytes, control bytes in a value,
// Content-Length values that differ, and transfer codings other than chunked
// are errors. Errors say what was wrong and at which offset of the answer.
#include "HttpResponse.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>

namespace remoting {

class HttpResponseReader {
public:
    enum class Result { NeedMore, Message, Error };
    struct Step {
        Result result = Result::NeedMore;
        qsizetype used = 0;
        QString error;
    };

    static constexpr qsizetype kDefaultMaxHeaderBytes = 64 * 1024;
    static constexpr qint64 kDefaultMaxBodyBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxChunkLineBytes = 4096;

    explicit HttpResponseReader(qsizetype maxHeaderBytes = kDefaultMaxHeaderBytes,
                                qint64 maxBodyBytes = kDefaultMaxBodyBytes)
        : m_maxHeader(maxHeaderBytes), m_maxBody(maxBodyBytes) {}

    // Body bytes handed on as they are read instead of kept (the body cap
    // still holds); `chunkEnded` is true once, with no bytes, at the end of
    // each chunk's data of a chunked body. takeResponse() then has no body.
    using BodySink = std::function<void(QByteArrayView bytes, bool chunkEnded)>;
    void setBodySink(BodySink sink) { m_sink = std::move(sink); }

    // Reads from `data`; after Message or Error, later calls use nothing and
    // answer the same.
    Step read(QByteArrayView data);
    // The connection ended: Message when the answer was complete (or its body
    // ran to the end of the connection), else an error saying where it stopped.
    Step finish();

    // True once the final answer's header block is read: status and fields
    // of response() are then set.
    bool headerDone() const { return m_headerDone; }
    // The answer so far; its body is filled in by takeResponse().
    const HttpResponse &response() const { return m_response; }
    // The whole answer, its body joined once (after Message).
    HttpResponse takeResponse();

    qint64 bytesUsed() const { return m_total; }
    qint64 headerBytes() const { return m_headerBytes; }
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    enum class State { StatusLine, Fields, LengthBody, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done, Failed };
    enum class Line { Complete, Partial, TooLong };

    // Takes one line from data[*pos]: Complete with the line (its end taken
    // off) in *line, Partial when the rest of data was kept for later, TooLong
    // when the line would pass `limit` bytes with its end.
    Line takeLine(QByteArrayView data, qsizetype *pos, qsizetype limit, QByteArray *line);
    // A line of the header block or trailer, counted against the header cap.
    Line takeHeaderLine(QByteArrayView data, qsizetype *pos, QByteArray *line);
    QString statusLine(QByteArrayView line);
    QString fieldLine(QByteArrayView line);
    QString chunkSizeLine(QByteArrayView line);
    // After the empty line that ends a header block: how the body is framed.
    QString headerEnded();
    // Keeps body bytes in pieces of bounded size, so that growing never holds twice the body.
    void keep(QByteArrayView bytes);
    QString tooLarge(qint64 size) const;
    // Fails at `offset` of the answer, having used `used` bytes of this read.
    Step fail(const QString &what, qint64 offset, qsizetype used);
    Step message(qsizetype used);

    BodySink m_sink;
    qsizetype m_maxHeader;
    qint64 m_maxBody;
    State m_state = State::StatusLine;
    HttpResponse m_response;
    QByteArray m_line;       // a line begun in an earlier read
    QList<QByteArray> m_pieces;
    qint64 m_total = 0;       // bytes used before this read
    qint64 m_headerBytes = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_remaining = 0;   // of a Content-Length body or of a chunk
    bool m_headerDone = false;
    QString m_error;
};

} // namespace remoting
