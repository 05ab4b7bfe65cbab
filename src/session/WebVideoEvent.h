#pragma once
// Commands for a shared web video, raised for participants who do not control it; text payload.
#include "session/SessionEvent.h"

#include <QStringList>

namespace session {

class WebVideoEvent : public SessionEvent {
public:
    static inline const QString VOLUME_CHANGE = QStringLiteral("VolumeChange");
    static inline const QString POSITION_CHANGE = QStringLiteral("PositionChange");
    static inline const QString SIZE_CHANGE = QStringLiteral("SizeChange");
    static inline const QString VIDEO_PLAY = QStringLiteral("VideoPlay");
    static inline const QString VIDEO_SLOW = QStringLiteral("VideoSlow");
    static inline const QString VIDEO_PAUSE = QStringLiteral("VideoPause");
    static inline const QString VIDEO_STOP = QStringLiteral("VideoStop");
    static inline const QString VIDEO_STEP = QStringLiteral("VideoStep");
    static inline const QString VIDEO_MUTE = QStringLiteral("VideoMute");
    static inline const QString VIDEO_UNMUTE = QStringLiteral("VideoUnmute");
    static inline const QString VIDEO_CLOSE = QStringLiteral("VideoClose");

    explicit WebVideoEvent(const QString &type, QString data = QStringLiteral("")) : SessionEvent(type), data(std::move(data)) {}

    QString data;

    // Every type text of the class, in declaration order.
    static const QStringList &allTypes();
};

} // namespace session
