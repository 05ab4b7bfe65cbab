/*
 * Decides texts, colours and calls for the screen from its arguments alone, keeping no state
 * between calls. A chat preview is stripped of tags, split after the name and then decoded, in
 * that order. The demo functions form a loop: demoLook() turns flags into labels, and demoCall()
 * reads the current label to choose the next call, so both must use the same words.
 */
#include "DepoScreenRules.h"

#include "session/ChatLineFormat.h"

namespace brevaxis::views {

QString DepoScreenRules::meetingTitle(bool isDemo, const std::optional<QString> &linkTitle, const QString &meetingName)
{
    if (isDemo)
        return DEMO_TITLE;
    if (linkTitle && !linkTitle->isEmpty())
        return *linkTitle;
    return meetingName;
}

QString DepoScreenRules::recordingLabel(Recording r)
{
    switch (r) {
    case Recording::On:
        return QStringLiteral("Recording");
    case Recording::Paused:
        return QStringLiteral("Paused");
    case Recording::Off:
        break;
    }
    return {};
}

DepoScreenRules::Recording DepoScreenRules::recordingFrom(bool recording, bool paused)
{
    // Tested first, so Paused results only when `recording` is false and `paused` is true.
    if (recording)
        return Recording::On;
    if (paused)
        return Recording::Paused;
    return Recording::Off;
}

quint32 DepoScreenRules::menuBarLabelColor(const std::optional<QString> &skinValue, quint32 actionBarColor)
{
    if (!skinValue)
        return actionBarColor & 0xFFFFFF;
    // "0xFF112233" is cut to 0x112233 and "16711680" gives 0xFF0000. A present but empty value is
    // no number and gives black, unlike a missing key.
    const QString t = skinValue->trimmed();
    bool ok = false;
    qulonglong n = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toULongLong(&ok, 16);
    else
        n = t.toULongLong(&ok, 10);
    return ok ? quint32(n & 0xFFFFFF) : 0;
}

quint32 DepoScreenRules::menuBarLabelShadowColor(quint32 labelColor)
{
    // The colour is compared as one number, so its red byte weighs most: 0x9A0000 gets a black
    // shadow, 0x00FFFF a white one.
    return (labelColor & 0xFFFFFF) > 0x999999 ? 0x000000 : 0xFFFFFF;
}

QString DepoScreenRules::colorName(quint32 rgb)
{
    // The padding keeps six digits for small values: 0xFF gives "#0000ff".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString DepoScreenRules::exitQuestion(bool transcriptSaved, bool allowMarkup)
{
    // Unsaved work changes the question only where markup is allowed.
    return !transcriptSaved && allowMarkup ? EXIT_UNSAVED_QUESTION : EXIT_QUESTION;
}

QString DepoScreenRules::connectionLostText(const QString &data)
{
    return data.isEmpty() ? CONNECTION_LOST : data;
}

int DepoScreenRules::chatNameLength(const QString &line)
{
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    // The name must have at least one character: "Ann: hi" gives 4, while ": hi" gives 0.
    return colon > 0 ? int(colon + 1) : 0;
}

DepoScreenRules::PreviewLine DepoScreenRules::previewLine(const QString &message)
{
    // Tags go first so that the name length counts in the stripped text. "Ann: hi" splits into
    // "Ann:" and " hi", the space staying with the text.
    const QString t = session::stripHTML(message);
    const int name = chatNameLength(t);
    // Split as sent, then each part decoded: a ":" in the text cannot move
    // the end of the name.
    return {session::unescapeChatText(t.left(name)), session::unescapeChatText(t.mid(name))};
}

DepoScreenRules::DemoLook DepoScreenRules::demoLook(const DemoFlags &f)
{
    DemoLook look;
    look.demoButtonShown = f.isDemo;
    look.realtimeLabel = f.stenoPlaying ? QStringLiteral("Pause") : QStringLiteral("Play");
    look.realtimeRowShown = f.stenoEnabled;
    // A paused video may still have its playing flag set, so both flags are needed to choose
    // "Pause"; the realtime label depends on one flag.
    look.videoLabel = f.videoPlaying && !f.videoPaused ? QStringLiteral("Pause") : QStringLiteral("Play");
    look.muteLabel = f.videoMuted ? QStringLiteral("Unmute") : QStringLiteral("Mute");
    return look;
}

DepoScreenRules::Call DepoScreenRules::meetingStateCall(const QList<std::pair<QString, amf::Value>> &pairs)
{
    QList<amf::Value> list;
    for (const auto &[label, data] : pairs) {
        amf::Value pair = amf::Value::record();
        pair.set(QStringLiteral("label"), amf::Value(label));
        pair.set(QStringLiteral("data"), data);
        list.append(pair);
    }
    // The pairs travel as a single argument, a list in the order given; with no pairs that
    // argument is an empty list.
    return {QStringLiteral("sendUpdateMeetingState"), {amf::Value::list(list)}};
}

DepoScreenRules::Call DepoScreenRules::demoCall(DemoButton button, const QString &labelNow, double playPosition)
{
    // The label names the action a press will take. Any text other than exactly "Play" leads to
    // the stop or pause call, so a translated label would break this choice.
    const bool play = labelNow == QLatin1String("Play");
    switch (button) {
    case DemoButton::RealtimePlayPause:
        return {play ? QStringLiteral("startDemoText") : QStringLiteral("stopDemoText"), {}};
    case DemoButton::RealtimeStop:
        return {QStringLiteral("resetDemoText"), {}};
    case DemoButton::VideoPlayPause:
        return {play ? QStringLiteral("startDemoVid") : QStringLiteral("pauseDemoVid"), {amf::Value(playPosition)}};
    case DemoButton::VideoStop:
        return {QStringLiteral("stopDemoVid"), {}};
    case DemoButton::Mute:
        // "Mute" on the button means the sound is on, so the press sends true; "Unmute" sends
        // false. The play position goes along in the same update.
        return meetingStateCall({{QStringLiteral("DemoVideoMute"), amf::Value(labelNow == QLatin1String("Mute"))},
                                 {QStringLiteral("DemoVideoTime"), amf::Value(playPosition)}});
    }
    // Reached only by a value outside the enumeration; the call then has an empty name.
    return {};
}

} // namespace brevaxis::views
