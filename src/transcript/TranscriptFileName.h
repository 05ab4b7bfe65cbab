#pragma once
// The name a transcript's title gives a file: only letters, digits, blanks,
// "-", "_" and "."; no leading dot or blank; at most kMaxLength characters;
// "Transcript" when nothing is left. Applied at every use, to titles typed in
// and to titles read back from the store alike.
#include <QString>

class TranscriptFileName {
public:
    static constexpr int kMaxLength = 100;
    static inline const QString FALLBACK = QStringLiteral("Transcript");

    static QString clean(const QString &title);
};
