#pragma once
// The standard meeting's whiteboard screen: the meeting base screen with a
// Scroll and a Select toggle, a button per drawing tool that the account's
// "Acc_WBoardOptions" lists, and one phone board that joins "wb.<meetingID>."
// on the meeting's connection when the screen is activated (in select mode)
// and leaves it when the screen is removed.
#include "session/meeting/MeetingView.h"

class QPushButton;

namespace meetingboard {
class WBMobile;
}

namespace kv3::views {

class WhiteboardView : public MeetingView {
    Q_OBJECT
public:
    static constexpr const char *CLASS_NAME = "kv3.views.WhiteboardView";

    explicit WhiteboardView(QWidget *parent = nullptr);
    ~WhiteboardView() override;

    QPushButton *btn_Scroll;
    QPushButton *btn_Select;
    QWidget *toolBox;
    QWidget *msArea;
    meetingboard::WBMobile *wb_Main;

    // Scrolling: a drag pans the board, nothing is created or selected.
    void toggleScroller(bool scrolling);
    bool isScrolling() const { return m_scrolling; }

protected:
    void onMeetingViewActivate() override;
    void onMeetingViewRemove() override;

private:
    bool m_scrolling = false;
    bool m_initialised = false;
};

} // namespace kv3::views
