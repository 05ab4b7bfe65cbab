/*
 * Defines the event class that carries deposition changes through the dispatcher. The type text
 * given at construction selects the listeners, and the payload travels beside it as a loosely
 * typed AMF value. A listener registered through EventDispatcher::listen with this class receives
 * the event as a DepoEvent and can read the payload directly; one added through addEventListener
 * sees the base class.
 */
#pragma once
// Deposition events: transcript, exhibits, recording, demo controls, rights; any value as payload.
#include "amf/AmfValue.h"
#include "session/SessionEvent.h"

#include <QStringList>

namespace session {

// One class serves all these types, so a listener tells them apart by the type text and must know
// which payload shape belongs to it.
class DepoEvent : public SessionEvent {
public:
    // Inline static members give the whole program one object per text, without a separate
    // definition in a source file. Dispatch compares the text itself, so two constants with equal
    // text would reach the same listeners.
    static inline const QString ADD_LINE = QStringLiteral("AddLine");
    static inline const QString RMV_LINE = QStringLiteral("RmvLine");
    static inline const QString CLEAR_STENO = QStringLiteral("ClearSteno");
    static inline const QString RESIZE_STENO = QStringLiteral("ResizeSteno");
    static inline const QString ENABLE_STENO = QStringLiteral("EnableSteno");
    static inline const QString DISABLE_STENO = QStringLiteral("DisableSteno");
    static inline const QString ENABLE_STENO_EXPORT = QStringLiteral("EnableStenoExport");
    static inline const QString DISABLE_STENO_EXPORT = QStringLiteral("DisableStenoExport");
    static inline const QString ENABLE_GROUP_CHAT = QStringLiteral("EnableGroupChat");
    static inline const QString DISABLE_GROUP_CHAT = QStringLiteral("DisableGroupChat");
    static inline const QString DISABLE_EXHIBIT = QStringLiteral("DisableExhibit");
    static inline const QString ENABLE_EXHIBIT = QStringLiteral("EnableExhibit");
    // The text of this constant and the next has no "Bridge" in it, so the text cannot be derived
    // from the constant's name.
    static inline const QString BRIDGE_SECTIONAL_REPLACE = QStringLiteral("SectionalReplace");
    static inline const QString BRIDGE_GLOBAL_REPLACE = QStringLiteral("GlobalReplace");
    static inline const QString BEGIN_TECH_HELP = QStringLiteral("BeginTechHelp");
    static inline const QString START_EXHIBIT = QStringLiteral("StartExhibit");
    static inline const QString UPDATE_EXHIBIT = QStringLiteral("UpdateExhibit");
    static inline const QString STOP_EXHIBIT = QStringLiteral("StopExhibit");
    static inline const QString START_RECORDING = QStringLiteral("StartRecording");
    static inline const QString PAUSE_RECORDING = QStringLiteral("PauseRecording");
    static inline const QString STOP_RECORDING = QStringLiteral("StopRecording");
    static inline const QString CLOSE_EXHIBIT = QStringLiteral("CloseExhibit");
    static inline const QString DOWNLOAD_FILTER_CHANGED = QStringLiteral("DownloadFilterChanged");
    static inline const QString DISABLE_DOWNLOAD_SUBMITTED = QStringLiteral("DisableDownloadSubmitted");
    static inline const QString ENABLE_DOWNLOAD_SUBMITTED = QStringLiteral("EnableDownloadSubmitted");
    static inline const QString NEW_HOST_NOTIFICATION = QStringLiteral("NewHostNotification");
    static inline const QString IS_DEMO_CHANGED = QStringLiteral("IsDemoChanged");
    static inline const QString DEMO_STENO_PLAYING = QStringLiteral("DemoStenoPlaying");
    static inline const QString DEMO_STENO_STOPPED = QStringLiteral("DemoStenoStopped");
    static inline const QString DEMO_STENO_ENABLED = QStringLiteral("DemoStenoEnabled");
    static inline const QString DEMO_STENO_DISABLED = QStringLiteral("DemoStenoDisabled");
    static inline const QString DEMO_VIDEO_PLAYING = QStringLiteral("DemoVideoPlaying");
    static inline const QString DEMO_VIDEO_PAUSED = QStringLiteral("DemoVideoPaused");
    static inline const QString DEMO_VIDEO_STOPPED = QStringLiteral("DemoVideoStopped");
    static inline const QString DEMO_VIDEO_MUTED = QStringLiteral("DemoVideoMuted");
    static inline const QString DEMO_VIDEO_UNMUTED = QStringLiteral("DemoVideoUnmuted");

    // The type is not checked against allTypes. Inside the initialiser, std::move(data) refers to
    // the parameter, which hides the member of the same name.
    DepoEvent(const QString &type, amf::Value data) : SessionEvent(type), data(std::move(data)) {}

    amf::Value data;

    // Every type text of the class, in declaration order.
    static const QStringList &allTypes();
};

} // namespace session
