#pragma once
// MP3 audio as FLV audio tags, the form a media server streams an "mp3:"
// stream in: a pure reader fed bytes as they come (a file at once, or a
// download chunk by chunk). It skips an ID3v2 tag at the start, finds each
// MPEG audio layer III frame by its header, checks the frame's length before
// waiting for it, and makes one tag per frame (header byte: format 2, the
// frame's rate and channels) timed by the frames' samples. Bytes that are no
// frame are skipped up to the next header; a run of more than `kMaxJunk`
// such bytes is an error naming the offset.
#include "FlvTag.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace rtmp {

class Mp3Tags {
public:
    static constexpr qsizetype kMaxJunk = 64 * 1024;

    // Takes `bytes`; the frames now complete come out as tags.
    base::Expected<QList<FlvTag>> feed(QByteArrayView bytes);
    // Milliseconds of audio in the frames read so far.
    double durationMs() const { return m_ms; }
    qint64 framesRead() const { return m_frames; }
    qint64 offset() const { return m_offset; }

    // The whole file's tags.
    static base::Expected<QList<FlvTag>> parse(QByteArrayView data);

private:
    QByteArray m_pending;
    qint64 m_offset = 0;  // of m_pending's first byte in the input
    qint64 m_junk = 0;
    qint64 m_id3Left = -1; // bytes of an ID3v2 tag still to skip; -1 before the check
    double m_ms = 0;
    qint64 m_frames = 0;
};

} // namespace rtmp
