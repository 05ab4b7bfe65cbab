/*
 * Turns the bytes of a split-status answer into percentages and a final outcome. read() feeds the
 * HTTP reader, whose body sink calls chunkData; that collects one chunk and appends its number to
 * m_found, which read() or finish() then moves into the returned Step. Once the outcome has left
 * Running, further data is ignored.
 */
#include "SplitStatusReader.h"

#include <QUrl>
#include <cmath>

SplitStatusReader::SplitStatusReader() : m_reader(kMaxHeaderBytes, kMaxBodyBytes)
{
    // The sink holds this object's address, so the reader must stay where it was built.
    m_reader.setBodySink([this](QByteArrayView bytes, bool ended) { chunkData(bytes, ended); });
}

QByteArray SplitStatusReader::request(const QString &directory, const QString &script, const QString &fileId,
                                      const QString &host)
{
    // Slashes survive in the directory and script but not in the id: "a/b" becomes "a%2Fb".
    return "GET /" + QUrl::toPercentEncoding(directory, "/") + '/' + QUrl::toPercentEncoding(script, "/") + "?fid="
        + QUrl::toPercentEncoding(fileId) + " HTTP/1.1\r\nHost: " + QUrl::toAce(host) + "\r\n\r\n";
}

void SplitStatusReader::chunkData(QByteArrayView bytes, bool ended)
{
    if (!ended) {
        // With 60 bytes held, 5 more would pass the limit of 64; the flag then voids the whole
        // chunk instead of reading a cut number.
        if (m_chunk.size() + bytes.size() > kMaxChunkBytes)
            m_chunkTooLong = true;
        else
            m_chunk.append(bytes);
        return;
    }
    bool ok = false;
    const double percent = QByteArray(m_chunk).trimmed().toDouble(&ok);
    if (ok && !m_chunkTooLong && std::isfinite(percent))
        m_found.append(qBound(0.0, percent, 100.0));
    m_chunk.clear();
    m_chunkTooLong = false;
}

SplitStatusReader::Step SplitStatusReader::fail(Step step, const QString &why)
{
    m_outcome = Outcome::Failed;
    step.outcome = m_outcome;
    step.error = why;
    return step;
}

SplitStatusReader::Step SplitStatusReader::read(QByteArrayView data)
{
    Step step;
    if (m_outcome != Outcome::Running)
        return step;
    const auto r = m_reader.read(data);
    step.percentages = std::exchange(m_found, {});
    if (m_reader.headerDone() && (m_reader.response().status < 200 || m_reader.response().status > 299)) {
        // An error answer's body is no progress, however it was cut.
        step.percentages.clear();
        return fail(step, QStringLiteral("split status: the service answered %1").arg(m_reader.response().status));
    }
    // Percentages read before the framing broke still go out with the failure.
    if (r.result == remoting::HttpResponseReader::Result::Error)
        return fail(step, QStringLiteral("split status: ") + r.error);
    if (r.result == remoting::HttpResponseReader::Result::Message) {
        // A body that was not chunked is one percentage.
        if (!m_chunk.isEmpty()) {
            chunkData({}, true);
            step.percentages += std::exchange(m_found, {});
        }
        m_outcome = Outcome::Complete;
        step.outcome = m_outcome;
    }
    return step;
}

// Completes only if the reader takes the end of the connection as the end of a message; otherwise
// its error becomes the failure.
SplitStatusReader::Step SplitStatusReader::finish()
{
    Step step;
    if (m_outcome != Outcome::Running) {
        step.outcome = m_outcome;
        return step;
    }
    const auto r = m_reader.finish();
    if (r.result == remoting::HttpResponseReader::Result::Message && m_reader.headerDone()) {
        // A body that ran to the end of the connection, without chunks.
        if (!m_chunk.isEmpty())
            chunkData({}, true);
        step.percentages = std::exchange(m_found, {});
        if (m_reader.response().status < 200 || m_reader.response().status > 299)
            return fail(Step(), QStringLiteral("split status: the service answered %1").arg(m_reader.response().status));
        m_outcome = Outcome::Complete;
        step.outcome = m_outcome;
        return step;
    }
    return fail(step, QStringLiteral("split status: ") + r.error);
}
