#pragma once
// A synthetic pointer for markup tests: it moves, presses and releases the
// pointer on a stage and steps display frames on a virtual clock, so that a
// gesture is sampled exactly as the canvas samples a user's: once per frame.
#include "clock/Clock.h"
#include "display/Stage.h"

namespace markup::testing {

class PointerDriver {
public:
    static constexpr int FRAME_MS = 16;

    explicit PointerDriver(Stage &stage) : m_stage(stage) { m_stage.startFrames(m_clock, FRAME_MS); }
    ~PointerDriver() { m_stage.stopFrames(); }

    // Positions are on the stage.
    void press(QPointF p)
    {
        m_stage.pointerMove(p);
        m_stage.pointerDown(p);
    }
    void moveTo(QPointF p) { m_stage.pointerMove(p); }
    void frames(int n) { m_clock.advance(qint64(n) * FRAME_MS); }
    void release() { m_stage.pointerUp(m_stage.mouseLocation()); }
    // Press, move in `steps` frames to the end point, and release.
    void drag(QPointF from, QPointF to, int steps = 4)
    {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (double(i) / steps));
            frames(1);
        }
        release();
    }

private:
    Stage &m_stage;
    clk::VirtualClock m_clock;
};

} // namespace markup::testing
