#pragma once
// The markup report: one record per marked row, in row order, each with its
// block of lines (the lines before a run's first row, the row, the lines
// after a run's last row), the report text the overlay shows, and the text
// file "TranscriptMarkup.txt" that it shares (CRLF line ends, UTF-8 without
// byte-order mark).
#include "transcript/MobileLineObject.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"
#include "storage/Storage.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

class ShareSheet;

struct MarkupRecord {
    bool showLineHeader = false; // opens a run of marked rows
    int origLineNum = 0;
    QString markedLineText;
    QString text;  // the block, each line ending in a line feed
    QString stamp; // where the run stands, by stamp mode

    // The keyed form: "showLineHeader", "origLineNum", "markedLineText",
    // "text", "stamp".
    amf::Value toRecord() const;
    QString toString() const;
    bool operator==(const MarkupRecord &) const = default;
};

class MarkupReport {
public:
    static inline const QString REPORT_FILE = QStringLiteral("TranscriptMarkup.txt");
    static inline const QString MIME_TYPE = QStringLiteral("text/*");

    // `mode` is the list's stamp mode: "pagenum", "timestamp" or "" (none).
    // Negative counts read as 0.
    static QList<MarkupRecord> getStenoMarkupDetails(const QList<MobileLineObject> &rows, int linesBefore,
                                                     int linesAfter, const QString &mode);

    // The report as shown: runs separated by two empty lines; each run's
    // stamp and an empty line above it only when adjacent lines are asked.
    static QString summaryText(const QList<MarkupRecord> &records, int linesBefore, int linesAfter);

    // The file's bytes: every line feed as CR LF, UTF-8, no byte-order mark.
    static QByteArray fileBytes(const QString &summary);

    // Writes the file whole into the storage root (replacing an older one),
    // then hands it to the share sheet. The file's full path, or why nothing
    // was shared.
    static base::Expected<QString> share(const storage::Storage &storage, ShareSheet &sheet, const QString &summary,
                                         const QRect &anchor);

    // The label of the report's lines button: "2 Before 1 After".
    static QString adjacentLabel(int linesBefore, int linesAfter);
};
