#pragma once
// What the media module makes: every object of the media layer the app
// holds, behind the interfaces VideoInput, AudioInput, Video and AudioOutput,
// so that Qt Multimedia and FFmpeg are loaded only when a meeting first
// needs them (MediaModule).
#include "CameraDevice.h"

#include <QList>
#include <QObject>
#include <functional>

namespace rtmp {
class Stream;
}

namespace media {

class AudioInput;
class AudioOutput;
class Video;
class VideoInput;

class MediaFactory {
public:
    virtual ~MediaFactory() = default;

    // The machine's own cameras.
    virtual QList<CameraDevice> machineCameras() = 0;
    // The camera of a device; nullptr when it cannot be made.
    virtual VideoInput *makeCamera(const CameraDevice &device, QObject *parent) = 0;
    virtual bool hasMachineMicrophone() = 0;
    // A microphone sounding a tone of `toneHz`, or the machine's default
    // input when `toneHz` is 0; nullptr when there is none.
    virtual AudioInput *makeMicrophone(double toneHz, QObject *parent) = 0;

    virtual Video *makeVideo(QObject *parent) = 0;
    // Decodes the audio tags of `stream` into `output` under `name` for as
    // long as the object returned (a child of `parent`) lives; `onError`
    // hears of a bad tag.
    virtual QObject *makeStreamAudio(rtmp::Stream *stream, const QString &name, AudioOutput *output,
                                     std::function<void(const QString &)> onError, QObject *parent) = 0;
    // The speaker. Without an output device it stays silent and
    // `*unavailable` says so (else it is left empty).
    virtual AudioOutput *makeSpeaker(QObject *parent, QString *unavailable) = 0;
};

} // namespace media
