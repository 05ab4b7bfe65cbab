#pragma once
// Plays a scripted meeting's "events" once the first participant has joined,
// in order, each step once: a step waits for a client's call named by
// "onCall" (the next such call after the step before), if it names one, then
// its "after" milliseconds (on the app clock), then does what it holds:
// "meetingInfo" (a record merged into the meeting information, which is then
// sent whole), "recordingDelay" (seconds: the countdown, then the recording
// status), "recordingStatus" (a flag), "serverMessage" (a text), "userUpdate"
// (a "receiveUpdateUser" record, e.g. "Set Permissions" for one user).
#include "amf/AmfValue.h"
#include "clock/Clock.h"

#include <QList>
#include <QObject>

namespace mediaserver {

class ScriptedMeeting;

class MeetingEvents : public QObject {
    Q_OBJECT
public:
    MeetingEvents(ScriptedMeeting &meeting, const amf::Value &events);

    int stepsDone() const { return m_done; }

private:
    void next();
    void wait();
    void step(const amf::Value &s);

    ScriptedMeeting &m_meeting;
    QList<amf::Value> m_steps;
    bool m_started = false;
    qsizetype m_next = 0;
    int m_done = 0;
    QString m_awaitedCall; // the call the current step waits for ("" when it waits for time)
    clk::Timer m_timer;
};

} // namespace mediaserver
