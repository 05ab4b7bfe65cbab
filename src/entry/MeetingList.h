#pragma once
// The list of meetings a search found: one row per meeting ("name : date"),
// in the order found; a tap on a row opens the join form for it with a back
// button. The back button in the action bar shows when the data's showBack
// is set. Without meetings to list it says "No meetings were found." and
// shows no rows. Row texts are plain text.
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

    MeetingList();

    QPushButton *btn_Back;
    QListWidget *li_Meetings;

    // The rows' meetings, in row order.
    const amf::Value &meetings() const { return m_meetings; }
    // Opens the join form for the row (what a tap on it does).
    void selectMeeting(int row);

protected:
    void viewAdded() override;

private:
    amf::Value m_meetings = amf::Value::list();
};

} // namespace entry
