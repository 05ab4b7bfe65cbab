#pragma once
// One FLV tag as a stream carries it: the tag type, the timestamp in
// milliseconds (32 bits: a stream can run past 0xFFFFFF ms) and the tag body
// (audio or video header byte(s) and payload, or an AMF0 data message).
#include <QByteArray>
#include <QString>

namespace rtmp {

struct FlvTag {
    enum Type : quint8 { Audio = 8, Video = 9, Script = 18 };
    Type type = Audio;
    quint32 timestamp = 0;
    QByteArray data;

    bool isKeyFrame() const { return type == Video && !data.isEmpty() && (quint8(data[0]) >> 4) == 1; }
    // The codec id of the first body byte: audio SoundFormat (2 MP3, 10 AAC,
    // 11 Speex, ...) or video CodecID (2 Sorenson H.263, 7 AVC, ...); -1 when empty.
    int codecId() const;
    static QString codecName(Type type, int codecId);
    QString toString() const;

    bool operator==(const FlvTag &o) const = default;
};

} // namespace rtmp
