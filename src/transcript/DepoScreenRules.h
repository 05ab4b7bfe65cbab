#pragma once
// The deposition screen's rules without widgets: the title, the recording
// look, the action bar's label colours, the exit question, the connection
// report, the chat preview line and the demo controls' labels and calls.
// The screens only apply what these return.
#include "amf/AmfValue.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevaxis::views {

class DepoScreenRules {
public:
    static inline const QString DEMO_TITLE = QStringLiteral("Event Demo");
    static inline const QString EXIT_QUESTION = QStringLiteral("Are you sure you want to exit?");
    static inline const QString EXIT_UNSAVED_QUESTION =
        QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?");
    static inline const QString CONNECTION_LOST = QStringLiteral("Remote connection lost.");

    // The title: "Event Demo" in a demo meeting, else the launch link's title
    // when there is one and it is not empty, else the meeting's name.
    static QString meetingTitle(bool isDemo, const std::optional<QString> &linkTitle, const QString &meetingName);

    enum class Recording { Off, On, Paused };
    // The label beside the title ("" while nothing is recorded: hidden).
    static QString recordingLabel(Recording r);
    // The recording state a screen shows from the endpoint's two getters.
    static Recording recordingFrom(bool recording, bool paused);

    // The skin's "menuBarLabelColor" as a 24-bit colour: decimal or "0x" hex
    // text; anything that is no number gives 0 (black). Without the key, the
    // action bar's own colour.
    static quint32 menuBarLabelColor(const std::optional<QString> &skinValue, quint32 actionBarColor);
    static quint32 menuBarLabelShadowColor(quint32 labelColor);
    // "#rrggbb" of a 24-bit colour, the only form that reaches a style sheet.
    static QString colorName(quint32 rgb);

    static QString exitQuestion(bool transcriptSaved, bool allowMarkup);
    static QString connectionLostText(const QString &data);

    // The sender's name at the start of a chat line: its length up to and
    // with the colon of the first ": " (a sent text's own colons travel as
    // "&#58;"); 0 when the line names no sender.
    static int chatNameLength(const QString &line);
    // A chat line as the preview shows it: the first "<b>" and the first
    // "</b>" taken out (where still there); the sender's name is shown bold,
    // the rest as plain text exactly as it came (later tags included).
    struct PreviewLine {
        QString boldName;
        QString text;
        QString plain() const { return boldName + text; }
    };
    static PreviewLine previewLine(const QString &message);

    // The demo controls.
    struct DemoFlags {
        bool isDemo = false;
        bool stenoEnabled = false;
        bool stenoPlaying = false;
        bool videoPlaying = false;
        bool videoPaused = false;
        bool videoMuted = false;
    };
    struct DemoLook {
        bool demoButtonShown = false;
        QString realtimeLabel;
        bool realtimeRowShown = false;
        QString videoLabel;
        QString muteLabel;
    };
    static DemoLook demoLook(const DemoFlags &flags);

    enum class DemoButton { RealtimePlayPause, RealtimeStop, VideoPlayPause, VideoStop, Mute };
    struct Call {
        QString name;
        QList<amf::Value> args;
    };
    // The call a demo button sends, from the label it reads now and the demo
    // video's play position; the label itself does not change here.
    static Call demoCall(DemoButton button, const QString &labelNow, double playPosition);
    // "sendUpdateMeetingState" with one list of {label, data} pairs.
    static Call meetingStateCall(const QList<std::pair<QString, amf::Value>> &pairs);
};

} // namespace brevaxis::views
