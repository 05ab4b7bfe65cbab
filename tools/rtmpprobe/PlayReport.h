#pragma once
// What a played stream delivered: per media type the codec, the number of
// tags and the first and last timestamps, and whether timestamps ever went
// backwards. One line of text for the probe's output.
#include "rtmp/FlvTag.h"

#include <QString>

class PlayReport {
public:
    void add(const rtmp::FlvTag &tag);
    int count(rtmp::FlvTag::Type type) const { return part(type).count; }
    QString codec(rtmp::FlvTag::Type type) const { return part(type).codec; }
    bool increasing() const { return m_audio.increasing && m_video.increasing; }
    quint64 bytes() const { return m_bytes; }
    // "video=h264 tags=45 ts=0..2933 audio=aac tags=130 ts=0..2996 increasing=yes bytes=81234"
    QString toString() const;

private:
    struct Part {
        QString codec;
        int count = 0;
        quint32 first = 0;
        quint32 last = 0;
        bool increasing = true;
    };
    const Part &part(rtmp::FlvTag::Type t) const { return t == rtmp::FlvTag::Audio ? m_audio : m_video; }
    Part m_audio;
    Part m_video;
    quint64 m_bytes = 0; // tag bodies received
};
