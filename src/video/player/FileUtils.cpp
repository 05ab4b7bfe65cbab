/*
 * Classifies an address by its text alone, without opening it. The extension tests compare what
 * follows from the last dot, lower-cased: "a.b.FLV" gives ".flv" and matches, an address without a
 * dot does not.
 */
#include "FileUtils.h"

namespace {
bool endsWith(const QString &address, QLatin1String ext)
{
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && address.mid(dot).toLower() == ext;
}
} // namespace

bool FileUtils::isFileMP3(const QString &address)
{
    if (address.isEmpty())
        return false;
    if (address.startsWith(QLatin1String("rtmp")) && address.contains(QLatin1String("/mp3:")))
        return true;
    return endsWith(address, QLatin1String(".mp3"));
}

bool FileUtils::isFileFLV(const QString &address)
{
    return endsWith(address, QLatin1String(".flv"));
}

bool FileUtils::isFileRTMP(const QString &address)
{
    return address.startsWith(QLatin1String("rtmp"));
}
