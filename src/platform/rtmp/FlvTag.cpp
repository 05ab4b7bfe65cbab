#include "FlvTag.h"

namespace rtmp {

int FlvTag::codecId() const
{
    if (data.isEmpty())
        return -1;
    const quint8 b = quint8(data[0]);
    if (type == Audio)
        return b >> 4;
    if (type == Video)
        return b & 0x0f;
    return -1;
}

QString FlvTag::codecName(Type type, int id)
{
    if (type == Audio) {
        switch (id) {
        case 0: return QStringLiteral("pcm");
        case 1: return QStringLiteral("adpcm");
        case 2: return QStringLiteral("mp3");
        case 3: return QStringLiteral("pcm_le");
        case 4: case 5: case 6: return QStringLiteral("nellymoser");
        case 7: return QStringLiteral("g711a");
        case 8: return QStringLiteral("g711u");
        case 10: return QStringLiteral("aac");
        case 11: return QStringLiteral("speex");
        case 14: return QStringLiteral("mp3_8k");
        default: break;
        }
    } else if (type == Video) {
        switch (id) {
        case 2: return QStringLiteral("flv1");
        case 3: return QStringLiteral("screen");
        case 4: return QStringLiteral("vp6");
        case 5: return QStringLiteral("vp6a");
        case 6: return QStringLiteral("screen2");
        case 7: return QStringLiteral("h264");
        default: break;
        }
    }
    return QStringLiteral("codec%1").arg(id);
}

QString FlvTag::toString() const
{
    const char *t = type == Audio ? "audio" : type == Video ? "video" : "script";
    return QStringLiteral("%1 ts=%2 bytes=%3").arg(QLatin1String(t)).arg(timestamp).arg(data.size());
}

} // namespace rtmp
