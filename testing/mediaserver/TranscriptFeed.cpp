/*
 * Plays a list of steps against a meeting, one at a time: schedule() picks the next step and moves
 * its numbers on for the round, arm() starts the wait, and the timer's handler runs step() and
 * then calls schedule() again. The waiting step is kept apart from the timer, so a pause can stop
 * the timer and lose nothing. The constructor measures the length of a round once, and the
 * shifting functions multiply it by the round number.
 */
#include "TranscriptFeed.h"

#include "ScriptedMeeting.h"

#include <QTime>
#include <cmath>
#include <utility>

namespace mediaserver {

TranscriptFeed::TranscriptFeed(ScriptedMeeting &meeting, const amf::Value &feed)
    : QObject(&meeting), m_meeting(meeting)
{
    const amf::Value &f = feed.unwrapped();
    m_steps = (f.isList() ? f : f[u"steps"]).unwrapped().items();
    m_loop = f[u"loop"].toBool();
    // A round's span: from its first written line to its last, and its length in time.
    int firstLine = 0, lastLine = 0;
    double firstX = 0, lastX = 0, ms = 0;
    bool any = false;
    const auto line = [&](int n, double x) {
        firstLine = any ? qMin(firstLine, n) : n;
        lastLine = any ? qMax(lastLine, n) : n;
        firstX = any ? qMin(firstX, x) : x;
        lastX = any ? qMax(lastX, x) : x;
        any = true;
    };
    for (const amf::Value &step : std::as_const(m_steps)) {
        ms += qBound(0.0, step[u"after"].toDouble(), 3600.0 * 1000);
        if (step.contains(u"addLine"))
            line(int(step[u"addLine"][u"linenum"].toDouble()), step[u"addLine"][u"xtime"].toDouble());
    }
    m_roundLines = any ? lastLine - firstLine + 1 : 0;
    m_roundXtime = qMax(std::ceil(ms / 10), lastX - firstX + 1);
    m_roundSeconds = int(std::ceil(ms / 1000));
    connect(&meeting, &ScriptedMeeting::joined, this, [this] {
        // Only the first join starts the feed. The check for an empty list also keeps schedule()
        // from asking for step 0 of a looped feed that has none.
        if (m_started || m_steps.isEmpty())
            return;
        m_started = true;
        schedule();
    });
}

void TranscriptFeed::schedule()
{
    m_waiting.reset();
    if (m_next >= m_steps.size()) {
        if (!m_loop)
            return;
        m_next = 0;
        ++m_round;
    }
    m_waiting = shifted(m_steps.at(m_next++));
    arm();
}

void TranscriptFeed::arm()
{
    if (!m_started || m_paused || !m_waiting)
        return;
    const int after = qBound(0, int((*m_waiting)[u"after"].toDouble()), 3600 * 1000);
    m_timer = clk::Clock::instance().singleShot(after, [this] {
        // The waiting step is taken out before it runs, so a resume() called from within step()
        // finds nothing to arm. schedule() then sets up the next one, which stays held if the feed
        // was paused meanwhile.
        const amf::Value s = *std::exchange(m_waiting, std::nullopt);
        step(s);
        schedule();
    }, this);
}

void TranscriptFeed::pause()
{
    m_paused = true;
    m_timer.stop();
}

void TranscriptFeed::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    arm();
}

void TranscriptFeed::step(const amf::Value &s)
{
    // One step may hold several actions. They run in this order, so a line is added before the
    // live line is written anew, and a removal comes last.
    ++m_done;
    if (s.contains(u"addLine"))
        m_meeting.addLine(s[u"addLine"]);
    if (s.contains(u"replace")) {
        const amf::Value &r = s[u"replace"];
        m_meeting.replaceLines(r[u"start"], r[u"end"], r[u"lines"].unwrapped().items());
    }
    if (s.contains(u"globalReplace"))
        m_meeting.globalReplace(s[u"globalReplace"][u"old"].toString(), s[u"globalReplace"][u"new"].toString());
    // After a line is written out: the live line is the next one.
    if (s.contains(u"liveLine"))
        m_meeting.setLiveLine(s[u"liveLine"].toString(), s[u"lnTime"].toString(), int(s[u"lnPage"].toDouble()),
                              int(s[u"lnNumber"].toDouble()));
    if (s[u"removeLiveLine"].toBool())
        m_meeting.removeLiveLine();
}


amf::Value TranscriptFeed::shifted(const amf::Value &s) const
{
    if (m_round == 0)
        return s;
    // The wait is left as written, so later rounds keep the same pace.
    amf::Value out = s;
    if (s.contains(u"lnNumber"))
        out.set(QStringLiteral("lnNumber"), amf::Value(int(s[u"lnNumber"].toInt()) + m_round * m_roundLines));
    if (s.contains(u"lnTime"))
        out.set(QStringLiteral("lnTime"), shiftedTime(s[u"lnTime"].toString()));
    if (s.contains(u"addLine"))
        out.set(QStringLiteral("addLine"), shiftedLine(s[u"addLine"]));
    if (s.contains(u"replace")) {
        amf::Value r = s[u"replace"];
        r.set(QStringLiteral("start"), r[u"start"].toDouble() + m_round * m_roundXtime);
        r.set(QStringLiteral("end"), r[u"end"].toDouble() + m_round * m_roundXtime);
        QList<amf::Value> lines;
        for (const amf::Value &l : r[u"lines"].unwrapped().items())
            lines.append(shiftedLine(l));
        r.set(QStringLiteral("lines"), amf::Value::list(lines));
        out.set(QStringLiteral("replace"), r);
    }
    return out;
}

amf::Value TranscriptFeed::shiftedLine(const amf::Value &line) const
{
    amf::Value out = line.unwrapped();
    out.set(QStringLiteral("linenum"), amf::Value(int(out[u"linenum"].toInt()) + m_round * m_roundLines));
    out.set(QStringLiteral("xtime"), out[u"xtime"].toDouble() + m_round * m_roundXtime);
    if (out.contains(u"timestamp"))
        out.set(QStringLiteral("timestamp"), shiftedTime(out[u"timestamp"].toString()));
    return out;
}

QString TranscriptFeed::shiftedTime(const QString &time) const
{
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    // With m_round at 3 and 5 s a round, 10:00:50 becomes 10:01:05. QTime wraps at midnight, and a
    // text in another form is passed through as it is.
    return t.isValid() ? t.addSecs(m_round * m_roundSeconds).toString(QStringLiteral("HH:mm:ss")) : time;
}

} // namespace mediaserver
