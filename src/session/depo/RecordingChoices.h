#pragma once
// The recording panel's rules, without widgets: which choice is selected and
// which are offered for the recording state the server announced, and the
// call each choice sends. The panel never moves its own state: only the
// endpoint's recording events and getters do.
#include <QString>
#include <optional>

namespace brevaxis::overlays {

class RecordingChoices {
public:
    static inline const QString RECORDING = QStringLiteral("recording");
    static inline const QString PAUSED = QStringLiteral("recordingPaused");
    static inline const QString STOPPED = QStringLiteral("stopped");

    enum class State { Recording, Paused, Stopped };
    struct Look {
        QString selected;
        bool startEnabled = true;
        bool pauseEnabled = true;
        bool stopEnabled = true;
        bool operator==(const Look &) const = default;
    };

    static Look look(State s);
    // The look of a panel opened while nothing records: start alone offered,
    // nothing selected (pausing or stopping nothing means nothing).
    static Look idleLook();
    // The state to apply at opening from the endpoint's two getters; none
    // while nothing records.
    static std::optional<State> openingState(bool recording, bool paused);
    // "startRecording", "pauseRecording" or "stopRecording" for a choice's
    // group value; "" for anything else.
    static QString callFor(const QString &value);
};

} // namespace brevaxis::overlays
