/*
 * Carries one player notification by value as a type name and a text payload; a receiver compares
 * `type` with the shared constants, as the web video player does with ERROR before it reads
 * `data`.
 */
#pragma once
// The events of the video-service wrapper, each with a text payload `data`.
#include <QString>

struct YouTubePlayerEvent {
    static inline const QString READY = QStringLiteral("Ready");
    static inline const QString UNSTARTED = QStringLiteral("Unstarted");
    static inline const QString ENDED = QStringLiteral("Ended");
    static inline const QString PLAYING = QStringLiteral("Playing");
    static inline const QString PAUSED = QStringLiteral("Paused");
    static inline const QString BUFFERING = QStringLiteral("Buffering");
    static inline const QString CUED = QStringLiteral("Cued");
    static inline const QString PLAYBACK_QUALITY_CHANGE = QStringLiteral("PlaybackQualityChange");
    static inline const QString ERROR = QStringLiteral("Error");
    static inline const QString PLAYER_TIME = QStringLiteral("PlayerTime");
    static inline const QString MUTE = QStringLiteral("Mute");
    static inline const QString UNMUTE = QStringLiteral("Unmute");
    static inline const QString VOLUME = QStringLiteral("Volume");

    QString type;
    // Travels as text whatever the event, so a receiver that wants a number converts it.
    QString data;
};
