#pragma once
// The headers in front of the media of an FLV audio or video tag, read
// without decoding anything: codec, frame type, the H.264 packet type and
// composition time, the VP6 adjustment byte, the AAC packet type, the audio
// rate and channels, and where the codec's payload starts. An H.264 or AAC
// sequence header is checked against its own declared lengths. Bad bytes
// give an error text that says what and where.
#include <QByteArrayView>
#include <QString>

namespace media {

struct VideoTagHeader {
    enum Codec { Jpeg = 1, Sorenson = 2, ScreenVideo = 3, Vp6 = 4, Vp6Alpha = 5, ScreenVideo2 = 6, Avc = 7 };
    enum AvcPacket { SequenceHeader = 0, Nalu = 1, EndOfSequence = 2 };
    int codec = 0;
    int frameType = 0;       // 1 key, 2 inter, 3 disposable, 4 generated key, 5 info/command
    int avcPacketType = -1;  // Avc only
    int compositionTimeMs = 0;
    int vp6Adjustment = -1;  // Vp6, Vp6Alpha: the horizontal/vertical crop nibbles
    int payloadOffset = 0;
    QString error;           // empty when the header is sound

    bool ok() const { return error.isEmpty(); }
    bool isKeyFrame() const { return frameType == 1 || frameType == 4; }
    bool isCommand() const { return frameType == 5; }
    QString toString() const;
};

struct AudioTagHeader {
    enum Format { PcmNative = 0, Adpcm = 1, Mp3 = 2, PcmLittle = 3, Nelly16k = 4, Nelly8k = 5, Nelly = 6,
                  G711A = 7, G711U = 8, Aac = 10, Speex = 11, Mp3_8k = 14 };
    int format = 0;
    int sampleRate = 0;      // the rate the codec actually runs at
    int channels = 1;
    int bits = 16;
    int aacPacketType = -1;  // Aac only: 0 sequence header, 1 raw
    int payloadOffset = 0;
    QString error;

    bool ok() const { return error.isEmpty(); }
    QString toString() const;
};

VideoTagHeader parseVideoTag(QByteArrayView body);
AudioTagHeader parseAudioTag(QByteArrayView body);

// Checks an AVCDecoderConfigurationRecord (the H.264 sequence header's
// payload): version 1, the NAL length size, each parameter set's declared
// length inside the record. Empty when sound, else what and where.
QString checkAvcConfig(QByteArrayView record);
// Checks an AudioSpecificConfig (the AAC sequence header's payload): object
// type, rate index and channels present and known.
QString checkAacConfig(QByteArrayView config);

} // namespace media
