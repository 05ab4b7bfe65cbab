#pragma once
// The microphone the app can take. Normally the machine's default input
// (asked of the media module); a test, or the setting TELL_MICROPHONE, gives
// a synthetic one instead: "tone" or "tone:<Hz>" (a tone source), or "none"
// (no microphone at all).
#include <QObject>
#include <QString>
#include <optional>

namespace media {

class AudioInput;

class MicrophoneDevices {
public:
    // Replaces the machine's microphone (tests); nullopt gives it back.
    static void setSynthetic(std::optional<QString> setting);
    static bool hasMicrophone();
    // The default microphone; nullptr when there is none.
    static AudioInput *makeDefault(QObject *parent = nullptr);
};

} // namespace media
