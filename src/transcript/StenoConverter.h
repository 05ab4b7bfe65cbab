#pragma once
// Turns the rows of a transcript into one of three documents: an HTML page, a
// PTF 1.3 transcript file or an RTF document. Pure: text in, text out; the
// export procedure (TranscriptExport) writes and shares the result.
#include "transcript/MobileLineObject.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class StenoConverter {
public:
    static inline const QString EXTENSION_HTML = QStringLiteral("html");
    static inline const QString EXTENSION_PTF = QStringLiteral("ptf");
    static inline const QString EXTENSION_RTF = QStringLiteral("rtf");
    static inline const QString NO_DATA = QStringLiteral("NO TRANSCRIPT DATA AVAILABLE");
    static constexpr quint32 DEFAULT_HIGHLIGHT = 0xFFFF00;

    // No rows at all (std::nullopt) gives NO_DATA from every format; an empty
    // list gives a document without lines.
    explicit StenoConverter(std::optional<QList<MobileLineObject>> rows);

    QString toHtml(const QString &stampType, const QString &fontFamily = QStringLiteral("Courier"), int fontSize = 14,
                   quint32 highlight = DEFAULT_HIGHLIGHT) const;
    // Always with time stamps; `date` is the transcript's date (today for a
    // live transcript, its creation date for a saved one).
    QString toPtf(const QDate &date = QDate::currentDate()) const;
    // 7-bit: characters beyond ASCII are written as \uN escapes with an ASCII
    // fallback, so they survive whatever code page the reader assumes.
    QString toRtf(const QString &stampType, const QString &fontFamily = QStringLiteral("Arial"),
                  quint32 highlight = DEFAULT_HIGHLIGHT) const;

    // "&", "<" and ">" as named references, characters beyond ASCII as
    // numeric ones: the HTML is 7-bit, like the RTF.
    static QString htmlEscaped(const QString &text);
    static QString rtfEscaped(const QString &text);

private:
    std::optional<QList<MobileLineObject>> m_rows;
};
