#pragma once
// The list of meetings a search found: one row per meeting ("name : date"),
// in the order found; a tap on a row opens the join form for it with a back
// button. The back button in the action bar shows when the data's showBack
// is set. Without meetings to list it says "No meetings were found." and
// shows no rows. Row texts are plain text. Elements of the list that are no
// records get no row; a row without a meeting id says so when tapped.
#include "amf/AmfValue.h"
#include "ui/View.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace entry {

class MeetingList : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kJoinView = "MeetingJoin";
    static constexpr const char *kNoMeetingId = "This meeting cannot be joined: the meeting search gave no meeting id.";

    MeetingList();

    QPushButton *btn_Back;
    QListWidget *li_Meetings;

    // The rows' meetings, in row order.
    const amf::Value &meetings() const { return m_meetings; }
    // Opens the join form for the row (what a tap on it does); a row without
    // a positive meeting id shows kNoMeetingId instead.
    void selectMeeting(int row);

protected:
    void viewAdded() override;

private:
    amf::Value m_meetings = amf::Value::list();
};

} // namespace entry
