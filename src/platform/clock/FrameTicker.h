#pragma once
// The display-frame tick: one repeating timer on the app's clock that runs
// every subscriber once a frame while there is at least one subscriber.
// Tests step frames by advancing a VirtualClock by kFrameMs.
#include "Clock.h"

#include <functional>
#include <vector>

namespace clk {

class FrameTicker {
public:
    static constexpr int kFrameMs = 33; // about 30 frames a second

    using Callback = std::function<void()>;

    // The process-wide ticker.
    static FrameTicker &instance();

    // Runs `cb` once every frame until remove(id); the first run is one
    // frame from now. Returns the subscription's id (never 0).
    quint64 add(Callback cb);
    // Ends a subscription; safe while the tick runs, and for an id that is gone.
    void remove(quint64 id);
    int subscriberCount() const;

private:
    void tick();
    void prune();

    struct Entry {
        quint64 id;
        Callback cb;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
    Timer m_timer;
    Clock *m_timerClock = nullptr;
    bool m_ticking = false;
};

} // namespace clk
