#pragma once
// Plays a scripted meeting's "transcriptFeed" once the first participant has
// joined: each step waits its "after" milliseconds (on the app clock) from
// the one before, then writes the live line ("liveLine"), adds a finished
// line ("addLine"), replaces a section ("replace": {start, end, lines}),
// replaces a text ("globalReplace": {old, new}) or removes the live line
// ("removeLiveLine": true). With "loop" set the feed starts over, each round
// later in the transcript than the one before: its line numbers after the
// last round's, its xtimes and time stamps one round's length on, so a
// looped line is a new line, never one more copy of an earlier one.
//
// pause() holds the feed where it stands (the live line as last written);
// resume() goes on with the step that was waiting, its "after" counted
// again from the resume. A feed paused before anyone joined starts paused.
#include "amf/AmfValue.h"
#include "clock/Clock.h"

#include <QList>
#include <QObject>
#include <optional>

namespace mediaserver {

class ScriptedMeeting;

class TranscriptFeed : public QObject {
    Q_OBJECT
public:
    TranscriptFeed(ScriptedMeeting &meeting, const amf::Value &feed);

    int stepsDone() const { return m_done; }
    bool paused() const { return m_paused; }
    void pause();
    void resume();

private:
    // Takes the next step (the next round's first at the end of a looped
    // feed) as the waiting one and arms it; none at the end of the feed.
    void schedule();
    // Arms the waiting step's timer unless paused or not started.
    void arm();
    void step(const amf::Value &s);
    // `s` moved on by `m_round` rounds.
    amf::Value shifted(const amf::Value &s) const;
    amf::Value shiftedLine(const amf::Value &line) const;
    QString shiftedTime(const QString &time) const;

    ScriptedMeeting &m_meeting;
    QList<amf::Value> m_steps;
    bool m_loop = false;
    bool m_started = false;
    bool m_paused = false;
    // The step the timer waits for.
    std::optional<amf::Value> m_waiting;
    qsizetype m_next = 0;
    int m_done = 0;
    int m_round = 0;
    // What one round moves on: line numbers, xtime, seconds of time stamp.
    int m_roundLines = 0;
    double m_roundXtime = 0;
    int m_roundSeconds = 0;
    clk::Timer m_timer;
};

} // namespace mediaserver
