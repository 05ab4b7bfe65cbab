#pragma once
// What the realtime stream decoder tells the transcript control. The control
// implements this; the decoder holds it for its whole life.
#include "transcript/LineObject.h"

#include <QList>
#include <QString>

class StenoListener {
public:
    virtual ~StenoListener() = default;

    // The numbers that the live row shows next.
    virtual void latestInfo(const QString &timeText, int xtime, int lineNumber, int page) = 0;
    // The live row becomes this finished line and a new live row opens.
    virtual void lineAdd(const LineObject &line) = 0;
    // The live row goes and the row before it becomes the live row.
    virtual void lineRmv() = 0;
    // The live row shows `text`.
    virtual void updateLineData(const QString &text) = 0;
    // The whole list is rebuilt from `lines` (end of the backlog).
    virtual void historyLineData(const QList<LineObject> &lines) = 0;
    // A later step of the same hand-over: `lines` is the whole document again
    // and only its lines from `from` on differ from what was handed over
    // before, so the rows above stay. Rebuilding the whole list is also right.
    virtual void historyLineDataFrom(const QList<LineObject> &lines, qsizetype from)
    {
        Q_UNUSED(from);
        historyLineData(lines);
    }
    // First occurrence of `find` replaced by `replacement` in every row.
    virtual void globalReplace(const QString &find, const QString &replacement) = 0;
    // Rows whose time code lies in [begin, end) are replaced by `lines`.
    virtual void sectionalReplace(int begin, int end, const QList<LineObject> &lines) = 0;
};
