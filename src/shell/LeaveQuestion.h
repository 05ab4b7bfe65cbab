#pragma once
// A meeting screen with its own exit question. When something other than
// the screen's exit button wants the meeting left (a new invitation), the
// application asks through the screen's question; `left` runs once the user
// said Yes and the screen has left the meeting. On No, or when the screen
// keeps the meeting (a failed save), `left` never runs.
#include <functional>

class LeaveQuestion {
public:
    virtual ~LeaveQuestion() = default;
    virtual void askToLeave(std::function<void()> left) = 0;
};
