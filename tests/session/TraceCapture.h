#pragma once
// Keeps every log line of the process while it lives (the session's trace
// lines among them); TELL_TRACE=1 prints the trace lines too.
#include <QStringList>
#include <QtGlobal>

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    static const QStringList &lines();
    static int count(const QString &text);
    static bool contains(const QString &text) { return count(text) > 0; }
};
