#pragma once
// What the markup report needs of the transcript screen it reports on: the
// records of its control for a number of adjacent lines (the control keeps
// the numbers and stores them in the user settings), the numbers in use,
// clearing every mark (stored under the screen's highlight id, except on the
// reader, whose marks live in its rows), and whether the report may be shared
// as a text file (the reader only).
#include "transcript/MarkupReport.h"

class MarkupReportSource {
public:
    virtual ~MarkupReportSource() = default;
    virtual QList<MarkupRecord> getStenoMarkupDetails(int linesBefore, int linesAfter) = 0;
    virtual int linesBefore() const = 0;
    virtual int linesAfter() const = 0;
    virtual void clearAllHighlights() = 0;
    virtual bool sharesReport() const = 0;
};
