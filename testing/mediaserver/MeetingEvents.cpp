/*
 * Runs a list of steps one at a time, driven by signals and a timer. The first join calls next,
 * which either notes the call to await or goes straight to wait; the awaited call also leads to
 * wait. When the timer fires, the step runs and next looks at the following one. m_next moves on
 * only then, so the call handler and wait see the same step.
 */
#include "MeetingEvents.h"

#include "ScriptedMeeting.h"
#include "ServerApplication.h"

namespace mediaserver {

MeetingEvents::MeetingEvents(ScriptedMeeting &meeting, const amf::Value &events) : QObject(&meeting), m_meeting(meeting)
{
    m_steps = events.unwrapped().items();
    connect(&meeting, &ScriptedMeeting::joined, this, [this] {
        if (m_started || m_steps.isEmpty())
            return;
        m_started = true;
        next();
    });
    connect(&meeting.application(), &ServerApplication::callReceived, this,
            [this](ServerClient *, const QString &name, const QList<amf::Value> &) {
                if (m_awaitedCall.isEmpty() || name != m_awaitedCall)
                    return;
                // Cleared at once, so a second such call during the delay does not arm the timer
                // again.
                m_awaitedCall.clear();
                wait(); // from the call on (a wait of 0 still comes after the call's own handling)
            });
}

void MeetingEvents::next()
{
    if (m_next >= m_steps.size())
        return;
    const amf::Value &s = m_steps.at(m_next);
    if (s[u"onCall"].isString())
        m_awaitedCall = s[u"onCall"].toString();
    else
        wait();
}

void MeetingEvents::wait()
{
    // Held between 0 and one hour: 5000000 becomes 3600000.
    const int after = qBound(0, int(m_steps.at(m_next)[u"after"].toDouble()), 3600 * 1000);
    m_timer = clk::Clock::instance().singleShot(after, [this] {
        step(m_steps.at(m_next++));
        next();
    }, this);
}

void MeetingEvents::step(const amf::Value &s)
{
    // The tests are independent: a step holding several keys does them all, in this order.
    ++m_done;
    if (s[u"meetingInfo"].isRecord())
        m_meeting.updateMeetingInfo(s[u"meetingInfo"]);
    if (s.contains(u"recordingDelay"))
        m_meeting.startRecordingAfter(int(s[u"recordingDelay"].toDouble()));
    if (s.contains(u"recordingStatus"))
        m_meeting.sendRecordingStatus(s[u"recordingStatus"].toBool());
    if (s.contains(u"serverMessage"))
        m_meeting.serverMessage(s[u"serverMessage"].toString());
    if (s[u"userUpdate"].isRecord())
        m_meeting.userUpdate(s[u"userUpdate"]);
    if (s[u"exhibit"].isRecord())
        m_meeting.scriptExhibit(s[u"exhibit"]);
    if (s[u"markup"].isRecord())
        m_meeting.scriptMarkup(s[u"markup"]);
    if (s[u"endExhibit"].isString())
        m_meeting.updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}}, s[u"endExhibit"].toString());
}

} // namespace mediaserver
