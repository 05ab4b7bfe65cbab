#include "TranscriptFeed.h"

#include "ScriptedMeeting.h"

namespace mediaserver {

TranscriptFeed::TranscriptFeed(ScriptedMeeting &meeting, const amf::Value &feed)
    : QObject(&meeting), m_meeting(meeting)
{
    const amf::Value &f = feed.unwrapped();
    m_steps = (f.isList() ? f : f[u"steps"]).unwrapped().items();
    m_loop = f[u"loop"].toBool();
    connect(&meeting, &ScriptedMeeting::joined, this, [this] {
        if (m_started || m_steps.isEmpty())
            return;
        m_started = true;
        schedule();
    });
}

void TranscriptFeed::schedule()
{
    if (m_next >= m_steps.size()) {
        if (!m_loop)
            return;
        m_next = 0;
    }
    const amf::Value s = m_steps.at(m_next++);
    const int after = qBound(0, int(s[u"after"].toDouble()), 3600 * 1000);
    m_timer = clk::Clock::instance().singleShot(after, [this, s] {
        step(s);
        schedule();
    }, this);
}

void TranscriptFeed::step(const amf::Value &s)
{
    ++m_done;
    if (s.contains(u"liveLine"))
        m_meeting.setLiveLine(s[u"liveLine"].toString(), s[u"lnTime"].toString(), int(s[u"lnPage"].toDouble()),
                              int(s[u"lnNumber"].toDouble()));
    if (s.contains(u"addLine"))
        m_meeting.addLine(s[u"addLine"]);
    if (s.contains(u"replace")) {
        const amf::Value &r = s[u"replace"];
        m_meeting.replaceLines(r[u"start"], r[u"end"], r[u"lines"].unwrapped().items());
    }
    if (s.contains(u"globalReplace"))
        m_meeting.globalReplace(s[u"globalReplace"][u"old"].toString(), s[u"globalReplace"][u"new"].toString());
    if (s[u"removeLiveLine"].toBool())
        m_meeting.removeLiveLine();
}

} // namespace mediaserver
