/*
 * Decides between a synthetic microphone and the machine's own, then asks the media factory for
 * it. A setting made in code comes before the environment variable, which is read afresh at each
 * call.
 */
#include "MicrophoneDevices.h"

#include "MediaFactory.h"
#include "MediaModule.h"

namespace media {

namespace {
std::optional<QString> &synthetic()
{
    static std::optional<QString> setting;
    return setting;
}

// The synthetic form in force, or nullopt for the machine's own input.
std::optional<QString> syntheticSetting()
{
    if (synthetic())
        return synthetic();
    const QByteArray setting = qgetenv("TELL_MICROPHONE");
    if (!setting.isEmpty())
        return QString::fromUtf8(setting).trimmed();
    return std::nullopt;
}

// The tone's frequency of "tone" / "tone:<Hz>"; nullopt for anything else.
std::optional<double> toneFrequency(const QString &setting)
{
    if (setting == QLatin1String("tone"))
        return 440.0;
    if (!setting.startsWith(QLatin1String("tone:")))
        return std::nullopt;
    bool ok = false;
    const double hz = setting.mid(5).toDouble(&ok);
    if (!ok || !(hz > 0) || hz >= 8000)
        return std::nullopt;
    return hz;
}
} // namespace

void MicrophoneDevices::setSynthetic(std::optional<QString> setting)
{
    synthetic() = std::move(setting);
}

bool MicrophoneDevices::hasMicrophone()
{
    // A setting that names no tone, such as "none", means no microphone; it does not fall back to
    // the machine's. With a tone the answer comes without loading the media module.
    if (const std::optional<QString> s = syntheticSetting())
        return toneFrequency(*s).has_value();
    MediaFactory *media = MediaModule::factory();
    return media && media->hasMachineMicrophone();
}

AudioInput *MicrophoneDevices::makeDefault(QObject *parent)
{
    double hz = 0; // the machine's input
    if (const std::optional<QString> s = syntheticSetting()) {
        const std::optional<double> tone = toneFrequency(*s);
        if (!tone)
            return nullptr;
        hz = *tone;
    }
    MediaFactory *media = MediaModule::factory();
    return media ? media->makeMicrophone(hz, parent) : nullptr;
}

} // namespace media
