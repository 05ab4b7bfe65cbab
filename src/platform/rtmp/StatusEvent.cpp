/*
 * Builds a status record from a level and a code, adding a description only when the text is not
 * empty.
 */
#include "StatusEvent.h"

namespace rtmp {

StatusEvent StatusEvent::make(const QString &code, const QString &level, const QString &description)
{
    StatusEvent e;
    e.info = amf::Value::record({{QStringLiteral("level"), level}, {QStringLiteral("code"), code}});
    if (!description.isEmpty())
        e.info.set(QStringLiteral("description"), description);
    return e;
}

} // namespace rtmp
