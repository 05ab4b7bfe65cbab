#pragma once
// A stand-in for a standard-meeting screen whose subsystem is not built yet
// (the web video player, the desktop-share viewer): the
// standard-meeting base screen (action bar, menu, exit, panels) over a plain
// notice naming the screen, so a meeting that opens on it can still be
// navigated and left.
#include "session/meeting/MeetingView.h"

class QLabel;

class MeetingStandIn : public kv3::views::MeetingView {
public:
    explicit MeetingStandIn(const QString &className);
    QLabel *lbl_Name;

    // Registers the stand-in under `className` unless a real screen has it.
    static void registerStandIn(const QString &className);

protected:
    void onMeetingViewAdd() override;
};
