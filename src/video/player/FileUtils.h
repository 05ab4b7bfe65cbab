#pragma once
// Address tests of the on-demand player (static, no state).
#include <QString>

class FileUtils {
public:
    // MP3: an "rtmp..." address containing "/mp3:", or one whose text from
    // its last "." on, lower-cased, is ".mp3" (a query after it hides it).
    static bool isFileMP3(const QString &address);
    // FLV: the text from the last "." on, lower-cased, is ".flv".
    static bool isFileFLV(const QString &address);
    // Begins with "rtmp" (lower case).
    static bool isFileRTMP(const QString &address);
};
