#pragma once
// The media layer's factory: cameras, microphones, video objects, stream
// audio and the speaker over Qt Multimedia and FFmpeg. The media module
// hands it to the app; a program linking this layer has it installed
// (LinkedMedia.cpp).
#include "MediaFactory.h"

namespace media {

class QtMediaFactory : public MediaFactory {
public:
    static QtMediaFactory &instance();

    QList<CameraDevice> machineCameras() override;
    VideoInput *makeCamera(const CameraDevice &device, QObject *parent) override;
    bool hasMachineMicrophone() override;
    AudioInput *makeMicrophone(double toneHz, QObject *parent) override;
    Video *makeVideo(QObject *parent) override;
    QObject *makeStreamAudio(rtmp::Stream *stream, const QString &name, AudioOutput *output,
                             std::function<void(const QString &)> onError, QObject *parent) override;
    AudioOutput *makeSpeaker(QObject *parent, QString *unavailable) override;
};

} // namespace media
