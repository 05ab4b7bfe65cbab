#pragma once
// Plays a scripted meeting's "transcriptFeed" once the first participant has
// joined: each step waits its "after" milliseconds (on the app clock) from
// the one before, then writes the live line ("liveLine"), adds a finished
// line ("addLine"), replaces a section ("replace": {start, end, lines}),
// replaces a text ("globalReplace": {old, new}) or removes the live line
// ("removeLiveLine": true). With "loop" set the feed starts over.
#include "amf/AmfValue.h"
#include "clock/Clock.h"

#include <QList>
#include <QObject>

namespace mediaserver {

class ScriptedMeeting;

class TranscriptFeed : public QObject {
    Q_OBJECT
public:
    TranscriptFeed(ScriptedMeeting &meeting, const amf::Value &feed);

    int stepsDone() const { return m_done; }

private:
    void schedule();
    void step(const amf::Value &s);

    ScriptedMeeting &m_meeting;
    QList<amf::Value> m_steps;
    bool m_loop = false;
    bool m_started = false;
    qsizetype m_next = 0;
    int m_done = 0;
    clk::Timer m_timer;
};

} // namespace mediaserver
