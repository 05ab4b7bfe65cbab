#pragma once
// A positive count from the application's settings (a limit a person may
// raise or lower), or `fallback` when the key is absent or not such a count.
#include <QSettings>
#include <QString>

namespace base {

inline qint64 countSetting(const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = QSettings().value(key).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace base
