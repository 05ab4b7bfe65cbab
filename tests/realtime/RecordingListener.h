/*
 * Turns each call a decoder makes on its control into one string and appends it to a public list,
 * in call order. Calls that carry lines format them with the same helpers that tests use on the
 * finished document, so one expected string fits both. A test compares the whole list or picks one
 * kind of call out of it with named(). The list grows until a test clears it.
 */
#pragma once
// A transcript control that writes down every call the decoder makes, one
// readable line per call, so that a test compares whole conversations.
#include "realtime/StenoListener.h"

#include <QStringList>

class RecordingListener : public StenoListener {
public:
    QStringList calls;

    // A line as "page:line time xtime text", control codes as \xNN.
    static QString describe(const LineObject &l)
    {
        // The text goes in last, so a "%1" inside it is not taken for a place marker by a later
        // arg().
        return QStringLiteral("%1:%2 %3 %4 %5")
            .arg(l.page())
            .arg(l.lnum())
            .arg(l.hasTimestamp() ? l.timestamp() : QStringLiteral("-"))
            .arg(l.xtime())
            .arg(escaped(l.rawdata()));
    }
    static QStringList describe(const QList<LineObject> &lines)
    {
        QStringList out;
        for (const LineObject &l : lines) {
            out << describe(l);
        }
        return out;
    }
    static QString escaped(const QString &s)
    {
        QString out;
        for (QChar c : s) {
            // Printable ASCII stays as it is; a line feed becomes \x0a and code 233 becomes \xe9.
            if (c.unicode() < 32 || c.unicode() > 126) {
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            } else {
                out += c;
            }
        }
        return out;
    }
    QStringList named(const QString &call) const
    {
        QStringList out;
        for (const QString &c : calls) {
            // The bracket is part of the match, so a name that merely begins with `call` is left
            // out.
            if (c.startsWith(call + u'(')) {
                out << c;
            }
        }
        return out;
    }

    void latestInfo(const QString &t, int xtime, int line, int page) override
    {
        calls << QStringLiteral("latestInfo(%1,%2,%3,%4)").arg(t).arg(xtime).arg(line).arg(page);
    }
    void lineAdd(const LineObject &l) override { calls << QStringLiteral("lineAdd(%1)").arg(describe(l)); }
    void lineRmv() override { calls << QStringLiteral("lineRmv()"); }
    void updateLineData(const QString &text) override
    {
        calls << QStringLiteral("updateLineData(%1)").arg(escaped(text));
    }
    void historyLineData(const QList<LineObject> &lines) override
    {
        calls << QStringLiteral("historyLineData(%1)").arg(describe(lines).join(QStringLiteral(" | ")));
    }
    void globalReplace(const QString &find, const QString &replacement) override
    {
        // Both texts go into one arg() call, so a "%2" within `find` is not filled with the
        // replacement.
        calls << QStringLiteral("globalReplace(%1,%2)").arg(find, replacement);
    }
    void sectionalReplace(int begin, int end, const QList<LineObject> &lines) override
    {
        calls << QStringLiteral("sectionalReplace(%1,%2,%3)")
                     .arg(begin)
                     .arg(end)
                     .arg(describe(lines).join(QStringLiteral(" | ")));
    }
};
