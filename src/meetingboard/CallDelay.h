#pragma once
// A frame-count debounce: the latest call runs three frames after the last
// request, or at once on every third request since the last immediate run.
// A call superseded before it runs never runs. All instances share the one
// frame tick of the app's clock.
#include <functional>

namespace meetingboard {

class CallDelay {
public:
    static constexpr int kFrames = 3;

    CallDelay() = default;
    ~CallDelay();
    CallDelay(const CallDelay &) = delete;
    CallDelay &operator=(const CallDelay &) = delete;

    void call(std::function<void()> fn);
    bool isPending() const { return bool(m_pending); }
    // Drops a pending call without running it.
    void cancel();

private:
    void stopWaiting();
    void onFrame();
    void run();

    std::function<void()> m_pending;
    int m_frames = 0;
    int m_calls = 0;
    unsigned long long m_subscription = 0;
};

} // namespace meetingboard
