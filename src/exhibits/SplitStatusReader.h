#pragma once
// The reading half of the split-status query ("livestat.php"): the service
// answers one HTTP/1.1 request with a chunked body that it keeps open while
// the split runs, one chunk per percentage ("2\r\n45\r\n"), and ends it with
// the last chunk when the split is done.
//
// A pure reader over bytes, fed whatever arrived, however it was cut: the
// answer goes through the remoting layer's HttpResponseReader (hex chunk
// sizes, caps on the header block and on every chunk), and each chunk's data
// read whole is one percentage. The query is complete only after the last
// chunk; a connection that ends before it, an error status or a broken
// framing is a failure.
#include "remoting/HttpResponseReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SplitStatusReader {
public:
    enum class Outcome { Running, Complete, Failed };
    struct Step {
        QList<double> percentages; // in arrival order, each 0 to 100
        Outcome outcome = Outcome::Running;
        QString error;
    };

    // Longest chunk kept; a percentage needs a few bytes.
    static constexpr qsizetype kMaxChunkBytes = 64;
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    // The whole body: enough for a long split's every percentage.
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    SplitStatusReader();

    // The request: "GET /<directory>/<script>?fid=<id> HTTP/1.1", Host, end.
    static QByteArray request(const QString &directory, const QString &script, const QString &fileId,
                              const QString &host);

    Step read(QByteArrayView data);
    // The connection ended.
    Step finish();

    Outcome outcome() const { return m_outcome; }

private:
    void chunkData(QByteArrayView bytes, bool ended);
    Step fail(Step step, const QString &why);

    remoting::HttpResponseReader m_reader;
    QByteArray m_chunk;
    bool m_chunkTooLong = false;
    QList<double> m_found;
    Outcome m_outcome = Outcome::Running;
};
