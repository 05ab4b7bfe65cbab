#pragma once
// The title rule of the transcript screens: a title typed in loses every
// / \ : * ? " < > | % and @; a screen's current title is its cleaned title
// when that is not empty, else its default ("Transcript_YYYY_MM_DD" of the
// day it is asked for on the live screens, the stored title on the reader).
#include <QDate>
#include <QString>

class TranscriptTitle {
public:
    static QString clean(const QString &typed);
    static QString dated(const QDate &day = QDate::currentDate());
};
