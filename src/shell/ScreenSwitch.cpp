/*
 * Turns requested view names into stack changes and applies them later in one go. request judges
 * the active screen and queues a change, and flush takes the whole queue and pops and pushes on
 * the navigator. Both run on the same small state: the list of waiting changes and a flag that a
 * flush is already posted.
 */
#include "shell/ScreenSwitch.h"

#include "ui/ClassName.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"

#include <QHash>
#include <QStringList>

namespace shell {

namespace {

const QString kTranscriptScreen = QStringLiteral("com.brevaxis.views.TranscriptHorizontal");

} // namespace

ScreenSwitch::ScreenSwitch(ui::ViewNavigator *navigator, QObject *parent) : QObject(parent), m_navigator(navigator) {}

QString ScreenSwitch::screenFor(const QString &viewName)
{
    static const QHash<QString, QString> screens{
        {QStringLiteral("Transcript"), kTranscriptScreen},
        {QStringLiteral("WVP"), QStringLiteral("WVP")},
        {QStringLiteral("VTL"), QStringLiteral("kv3.views.VTL")},
        {QStringLiteral("WhiteboardView"), QStringLiteral("WhiteboardView")},
        {QStringLiteral("Webcams"), QStringLiteral("Webcams")},
        {QStringLiteral("MeetingWaitForHost"), QStringLiteral("MeetingWaitForHost")},
        {QStringLiteral("Chat"), QStringLiteral("Chat")},
        {QStringLiteral("Users"), QStringLiteral("Users")},
    };
    return screens.value(viewName);
}

// Unknown names are dropped without a trace. A standard screen replaces another standard screen by
// clearing the stack, while the transcript is pushed on top of it; coming from MeetingAutoJoin,
// both clear.
void ScreenSwitch::request(const QString &viewName)
{
    static const QStringList standardScreens{
        QStringLiteral("Chat"), QStringLiteral("FileBrowser"), QStringLiteral("FileViewer"), QStringLiteral("MeetingLoading"),
        QStringLiteral("MeetingWaitForHost"), QStringLiteral("VTL"), QStringLiteral("Users"), QStringLiteral("Webcams"),
        QStringLiteral("WhiteboardView"), QStringLiteral("WVP")};
    const QString screen = screenFor(viewName);
    if (screen.isEmpty())
        return;
    const QString active = m_navigator->activeViewName();
    bool clear = active == u"MeetingAutoJoin";
    if (viewName == u"Transcript") {
        if (active == ui::classNameWithoutPackage(kTranscriptScreen))
            return;
    } else {
        clear = clear || standardScreens.contains(active);
        if (viewName == u"VTL" && active == u"VTL")
            return;
    }
    // A change that clears the stack makes the ones before it moot.
    if (clear)
        m_pending.clear();
    m_pending.append({clear, screen});
    // One posted flush serves every request made before it runs. After cancel or a direct flush it
    // still arrives, and then finds an empty list or newer requests.
    if (!m_posted) {
        m_posted = true;
        QMetaObject::invokeMethod(this, &ScreenSwitch::flush, Qt::QueuedConnection);
    }
}

void ScreenSwitch::flush()
{
    m_posted = false;
    // The list is taken out first, so a request made while a screen is being pushed goes into a
    // fresh queue and does not disturb this loop.
    const QList<Change> changes = std::exchange(m_pending, {});
    for (const Change &c : changes) {
        // Only a change without clear can be skipped: of two queued transcript requests the first
        // pushes and the second finds its screen on top.
        if (c.clear)
            m_navigator->popAll();
        else if (m_navigator->activeView() && m_navigator->activeView()->className() == c.screen)
            continue; // asked twice over the same screen: the first push stands
        m_navigator->pushView(c.screen);
    }
}

void ScreenSwitch::cancel()
{
    m_pending.clear();
}

} // namespace shell
