/*
 * Swaps in a Qt message handler that appends each message to a list, and restores the former
 * handler on destruction. List and handler are globals, so captures must not overlap, and a new
 * one starts empty.
 */
#include "TraceCapture.h"

#include <algorithm>

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_log << text;
    // Debug lines (the trace) are kept for the tests; TELL_TRACE=1 prints them too.
    if (g_previous && (type != QtDebugMsg || qEnvironmentVariableIsSet("TELL_TRACE")))
        g_previous(type, context, text);
}

} // namespace

TraceCapture::TraceCapture()
{
    g_log.clear();
    g_previous = qInstallMessageHandler(capture);
}

TraceCapture::~TraceCapture()
{
    qInstallMessageHandler(g_previous);
}

const QStringList &TraceCapture::lines()
{
    return g_log;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int TraceCapture::count(const QString &text)
{
    return int(std::count_if(g_log.cbegin(), g_log.cend(), [&](const QString &l) { return l.contains(text); }));
}
