/*
 * Binds the media interfaces to their Qt Multimedia and FFmpeg implementations behind one shared
 * factory object. Device questions go to QMediaDevices on every call and nothing is cached, so an
 * answer reflects the devices present at that moment. What the make calls construct here gets the
 * caller's parent, which then owns it under the usual QObject rules.
 */
#include "QtMediaFactory.h"

#include "Camera.h"
#include "Microphone.h"
#include "MicrophoneSource.h"
#include "SpeakerOutput.h"
#include "StreamAudio.h"
#include "ToneSource.h"
#include "VideoObject.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

namespace media {

QtMediaFactory &QtMediaFactory::instance()
{
    static QtMediaFactory factory;
    return factory;
}

QList<CameraDevice> QtMediaFactory::machineCameras()
{
    QList<CameraDevice> out;
    const QCameraDevice def = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice &c : QMediaDevices::videoInputs()) {
        CameraDevice d;
        d.kind = CameraDevice::Device;
        d.id = QString::fromUtf8(c.id());
        d.description = c.description();
        // A camera that reports neither face gets an empty position.
        d.position = c.position() == QCameraDevice::FrontFace  ? QStringLiteral("front")
                     : c.position() == QCameraDevice::BackFace ? QStringLiteral("back")
                                                               : QString();
        d.isDefault = c == def;
        out.append(d);
    }
    return out;
}

VideoInput *QtMediaFactory::makeCamera(const CameraDevice &device, QObject *parent)
{
    return Camera::make(device, parent);
}

bool QtMediaFactory::hasMachineMicrophone()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

AudioInput *QtMediaFactory::makeMicrophone(double toneHz, QObject *parent)
{
    // A positive tone frequency is served before any device lookup, so it works on a machine
    // without a microphone. With 0 or less the default input is used, and nullptr comes back when
    // there is none.
    if (toneHz > 0)
        return new Microphone(std::make_unique<ToneSource>(toneHz), QStringLiteral("Tone"), parent);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return nullptr;
    return new Microphone(std::make_unique<MicrophoneSource>(device), device.description(), parent);
}

Video *QtMediaFactory::makeVideo(QObject *parent)
{
    return new VideoObject(parent);
}

QObject *QtMediaFactory::makeStreamAudio(rtmp::Stream *stream, const QString &name, AudioOutput *output,
                                         std::function<void(const QString &)> onError, QObject *parent)
{
    auto *audio = new StreamAudio(stream, name, output, parent);
    // The StreamAudio is also the connection's context, so the callback goes away with it. An
    // empty std::function is not connected, because calling one throws.
    if (onError)
        QObject::connect(audio, &StreamAudio::error, audio, std::move(onError));
    return audio;
}

AudioOutput *QtMediaFactory::makeSpeaker(QObject *parent, QString *unavailable)
{
    auto *speaker = new SpeakerOutput({}, parent);
    // The constructor has already looked for a device, so the message can be read before any sound
    // is written.
    if (unavailable)
        *unavailable = speaker->hasDevice() ? QString() : speaker->unavailableMessage();
    return speaker;
}

} // namespace media
