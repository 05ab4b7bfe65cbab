/*
 * Folds audio and video tags into one running part per kind and a shared byte total, then formats
 * them as a line of text. Other tag types are ignored.
 */
#include "PlayReport.h"

void PlayReport::add(const rtmp::FlvTag &tag)
{
    if (tag.type != rtmp::FlvTag::Audio && tag.type != rtmp::FlvTag::Video)
        return;
    Part &p = tag.type == rtmp::FlvTag::Audio ? m_audio : m_video;
    if (p.count == 0) {
        p.first = tag.timestamp;
        // The first tag alone decides the codec shown.
        p.codec = rtmp::FlvTag::codecName(tag.type, tag.codecId());
    } else if (tag.timestamp < p.last) {
        // Equal timestamps pass: 0, 40, 40 is fine, but 0, 40, 20 clears the flag for good.
        p.increasing = false;
    }
    p.last = tag.timestamp;
    ++p.count;
    m_bytes += quint64(tag.data.size());
}

QString PlayReport::toString() const
{
    auto text = [](const char *kind, const Part &p) {
        if (p.count == 0)
            return QStringLiteral("%1=none tags=0").arg(QLatin1String(kind));
        return QStringLiteral("%1=%2 tags=%3 ts=%4..%5").arg(QLatin1String(kind), p.codec).arg(p.count).arg(p.first).arg(p.last);
    };
    return text("video", m_video) + QLatin1Char(' ') + text("audio", m_audio)
        + (increasing() ? QStringLiteral(" increasing=yes") : QStringLiteral(" increasing=no"))
        + QStringLiteral(" bytes=%1").arg(m_bytes);
}
