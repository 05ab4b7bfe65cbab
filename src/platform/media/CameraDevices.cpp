/*
 * Decides which cameras the app sees, then picks or builds one. available() tries three origins in
 * a fixed order: the list given to setSynthetic(), the TELL_CAMERAS setting, then the media
 * module's factory. choose() asks available() again on each call, so a changed list takes effect
 * at once, while make() needs the factory whatever the device's kind.
 */
#include "CameraDevices.h"

#include "MediaFactory.h"
#include "MediaModule.h"

namespace media {

namespace {
std::optional<QList<CameraDevice>> &synthetic()
{
    static std::optional<QList<CameraDevice>> devices;
    return devices;
}
} // namespace

void CameraDevices::setSynthetic(std::optional<QList<CameraDevice>> devices)
{
    synthetic() = std::move(devices);
}

QList<CameraDevice> CameraDevices::parse(const QString &setting)
{
    // Entries with neither prefix are skipped silently. "pattern:bars:front" becomes a Pattern
    // with id "bars" and position "front".
    QList<CameraDevice> out;
    for (const QString &entry : setting.split(u';', Qt::SkipEmptyParts)) {
        QString rest = entry.trimmed();
        CameraDevice d;
        if (rest.startsWith(QLatin1String("pattern:")))
            d.kind = CameraDevice::Pattern;
        else if (rest.startsWith(QLatin1String("file:")))
            d.kind = CameraDevice::File;
        else
            continue;
        rest = rest.mid(rest.indexOf(u':') + 1);
        for (const char *pos : {":front", ":back"})
            if (rest.endsWith(QLatin1String(pos))) {
                d.position = QString::fromLatin1(pos + 1);
                rest.chop(int(strlen(pos)));
            }
        d.id = rest;
        d.description = d.kind == CameraDevice::Pattern ? rest : QStringLiteral("File ") + rest;
        // The first accepted entry is the default; skipped entries before it do not count.
        d.isDefault = out.isEmpty();
        out.append(d);
    }
    return out;
}

QList<CameraDevice> CameraDevices::available()
{
    // A set but empty list counts as an answer, so a test can imitate a machine without cameras.
    if (synthetic())
        return *synthetic();
    const QByteArray setting = qgetenv("TELL_CAMERAS");
    if (!setting.isEmpty())
        return parse(QString::fromUtf8(setting));
    MediaFactory *media = MediaModule::factory();
    return media ? media->machineCameras() : QList<CameraDevice>();
}

std::optional<CameraDevice> CameraDevices::choose(const QString &position)
{
    const QList<CameraDevice> all = available();
    if (all.isEmpty())
        return std::nullopt;
    if (!position.isEmpty())
        for (const CameraDevice &d : all)
            if (d.position == position)
                return d;
    for (const CameraDevice &d : all)
        if (d.isDefault)
            return d;
    return all.first();
}

VideoInput *CameraDevices::make(const CameraDevice &device, QObject *parent)
{
    MediaFactory *media = MediaModule::factory();
    return media ? media->makeCamera(device, parent) : nullptr;
}

} // namespace media
