/*
 * Maps a recording state to the choice shown as selected and the choices offered, and maps a
 * choice's value to the name of the call to make. Everything is static, so the caller keeps the
 * current state.
 */
#include "RecordingChoices.h"

namespace brevaxis::overlays {

RecordingChoices::Look RecordingChoices::look(State s)
{
    switch (s) {
    case State::Recording:
        return {RECORDING, false, true, true};
    case State::Paused:
        return {PAUSED, true, false, true};
    case State::Stopped:
        break;
    }
    // Stopped leaves the switch for this return: unlike idleLook(), it shows a selected choice,
    // though both offer only start.
    return {STOPPED, true, false, false};
}

RecordingChoices::Look RecordingChoices::idleLook()
{
    return {QString(), true, false, false};
}

std::optional<RecordingChoices::State> RecordingChoices::openingState(bool recording, bool paused)
{
    // Both getters are applied in turn at opening, so paused wins.
    if (paused)
        return State::Paused;
    if (recording)
        return State::Recording;
    return std::nullopt;
}

QString RecordingChoices::callFor(const QString &value)
{
    if (value == RECORDING)
        return QStringLiteral("startRecording");
    if (value == PAUSED)
        return QStringLiteral("pauseRecording");
    if (value == STOPPED)
        return QStringLiteral("stopRecording");
    return {};
}

} // namespace brevaxis::overlays
