/*
 * Turns the marked rows of a transcript list into report text and a file to share.
 * getStenoMarkupDetails makes the records, summaryText joins their blocks, fileBytes encodes the
 * result and share writes it before calling the sheet. A run of neighbouring marked rows is spread
 * over several records, which read as one passage only when joined in row order. Nothing is kept
 * between calls.
 */
#include "MarkupReport.h"

#include "ShareSheet.h"

namespace {

// text() drops control characters, so a row's text cannot break into two report lines. Page mode
// puts only the line number in front; the page appears in the stamp.
QString lineOf(const MobileLineObject &row, const QString &mode)
{
    if (mode == MobileLineObject::MODE_PAGE) {
        return QString::number(row.lnum()) + QStringLiteral("  ") + row.text() + u'\n';
    }
    if (mode == MobileLineObject::MODE_TIME) {
        return row.timestamp() + QStringLiteral("  ") + row.text() + u'\n';
    }
    return row.text() + u'\n';
}

QString stampOf(const MobileLineObject &row, const MobileLineObject *runEnd, const QString &mode)
{
    if (mode == MobileLineObject::MODE_PAGE) {
        QString s = QStringLiteral("page %1, line %2").arg(row.page()).arg(row.lnum());
        if (runEnd) {
            s += QStringLiteral(" - ");
            if (runEnd->page() != row.page()) {
                s += QStringLiteral("page %1, ").arg(runEnd->page());
            }
            s += QStringLiteral("line %1").arg(runEnd->lnum());
        }
        return s;
    }
    if (mode == MobileLineObject::MODE_TIME) {
        QString s = row.timestamp();
        if (runEnd) {
            s += QStringLiteral(" - ") + runEnd->timestamp();
        }
        return s;
    }
    return QString();
}

} // namespace

amf::Value MarkupRecord::toRecord() const
{
    return amf::Value::record({{QStringLiteral("showLineHeader"), showLineHeader},
                               {QStringLiteral("origLineNum"), origLineNum},
                               {QStringLiteral("markedLineText"), markedLineText},
                               {QStringLiteral("text"), text},
                               {QStringLiteral("stamp"), stamp}});
}

QString MarkupRecord::toString() const
{
    // Both texts go in through one arg call, so a "%1" inside the stamp or the text is not taken
    // for a placeholder.
    return QStringLiteral("{header %1, line %2, stamp \"%3\", text \"%4\"}")
        .arg(showLineHeader ? "true" : "false")
        .arg(origLineNum)
        .arg(stamp, QString(text).replace(u'\n', QStringLiteral("\\n")));
}

// Lines before go into a run's first record and lines after into its last, so the joined blocks do
// not repeat a row within a run. With rows 2 and 3 marked and one line each way, row 2's record
// holds rows 1 and 2, and row 3's holds rows 3 and 4.
QList<MarkupRecord> MarkupReport::getStenoMarkupDetails(const QList<MobileLineObject> &rows, int linesBefore,
                                                        int linesAfter, const QString &mode)
{
    const qsizetype before = qMax(0, linesBefore);
    const qsizetype after = qMax(0, linesAfter);
    const qsizetype n = rows.size();
    QList<MarkupRecord> out;
    for (qsizetype i = 0; i < n; ++i) {
        const MobileLineObject &row = rows[i];
        if (!row.marked()) {
            continue;
        }
        MarkupRecord rec;
        const bool aboveMarked = i > 0 && rows[i - 1].marked();
        rec.showLineHeader = !aboveMarked;
        if (!aboveMarked) {
            for (qsizetype k = qMax<qsizetype>(0, i - before); k < i; ++k) {
                rec.text += lineOf(rows[k], mode);
            }
        }
        rec.text += lineOf(row, mode);
        const MobileLineObject *runEnd = nullptr;
        if (i + 1 < n) {
            if (!rows[i + 1].marked()) {
                for (qsizetype k = i + 1; k <= i + after && k < n; ++k) {
                    rec.text += lineOf(rows[k], mode);
                }
            } else {
                // `end` stops on the last marked row of the run, so a record in mid-run is stamped
                // from its own row to the run's end.
                qsizetype end = i + 1;
                while (end + 1 < n && rows[end + 1].marked()) {
                    ++end;
                }
                runEnd = &rows[end];
            }
        }
        rec.origLineNum = row.lnum();
        rec.markedLineText = row.text();
        rec.stamp = stampOf(row, runEnd, mode);
        out.append(rec);
    }
    return out;
}

QString MarkupReport::summaryText(const QList<MarkupRecord> &records, int linesBefore, int linesAfter)
{
    const bool stamps = linesBefore != 0 || linesAfter != 0;
    QString out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const MarkupRecord &rec = records[i];
        if (rec.showLineHeader) {
            // The block before already ends in a line feed, so two more leave two empty lines.
            if (i > 0) {
                out += QStringLiteral("\n\n");
            }
            if (stamps && !rec.stamp.isEmpty()) {
                out += rec.stamp + QStringLiteral("\n\n");
            }
        }
        out += rec.text;
    }
    return out;
}

QByteArray MarkupReport::fileBytes(const QString &summary)
{
    QString crlf = summary;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return crlf.toUtf8();
}

base::Expected<QString> MarkupReport::share(const storage::Storage &storage, ShareSheet &sheet, const QString &summary,
                                            const QRect &anchor)
{
    // The path is settled first, so a failure here writes nothing, and the sheet is reached only
    // after a successful write.
    const base::Expected<QString> path = storage.resolve(REPORT_FILE);
    if (!path) {
        return base::fail(path.error());
    }
    storage::Storage target = storage;
    const base::Status written = target.writeFile(REPORT_FILE, fileBytes(summary));
    if (!written) {
        return base::fail(written.error());
    }
    sheet.shareFile(*path, REPORT_FILE, MIME_TYPE, anchor);
    return *path;
}

QString MarkupReport::adjacentLabel(int linesBefore, int linesAfter)
{
    return QStringLiteral("%1 Before %2 After").arg(linesBefore).arg(linesAfter);
}
