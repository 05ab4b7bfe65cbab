/*
 * Binds the name of each entry screen to its view class in the view registry, after the exhibits
 * have registered theirs, and gives the application the function it runs for a rapid join. A
 * joiner is built only when that function runs.
 */
#include "EntryScreens.h"

#include "DepositionJoiner.h"
#include "MeetingAutoJoin.h"
#include "MeetingJoin.h"
#include "MeetingList.h"
#include "MeetingLoading.h"
#include "Register.h"
#include "RegisterStep2.h"
#include "Welcome.h"
#include "exhibits/ExhibitScreens.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewRegistry.h"

namespace entry {

void registerScreens()
{
    exhibits::registerScreens();
    ui::registerView<Welcome>(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView));
    ui::registerView<MeetingAutoJoin>(QString::fromLatin1(meetingApp_Tellarion_Android::kAutoJoinView));
    ui::registerView<MeetingList>(QStringLiteral("MeetingList"));
    ui::registerView<MeetingJoin>(QString::fromLatin1(MeetingJoin::kClassName));
    ui::registerView<Register>(QString::fromLatin1(Register::kClassName));
    ui::registerView<RegisterStep2>(QString::fromLatin1(RegisterStep2::kClassName));
    ui::registerView<MeetingLoading>(QString::fromLatin1(meetingApp_Tellarion_Android::kMeetingLoadingView));
    // The joiner gets no parent and its pointer is not kept here.
    meetingApp_Tellarion_Android::setRapidJoin([](const QString &name, const QString &key, int meetingId, int chatGroupId) {
        // Looked up at each join, since this registration runs before the application object
        // starts.
        auto *app = meetingApp_Tellarion_Android::instance();
        if (!app)
            return;
        (new DepositionJoiner(*app, name, key))->rapidJoin(meetingId, chatGroupId);
    });
}

} // namespace entry
