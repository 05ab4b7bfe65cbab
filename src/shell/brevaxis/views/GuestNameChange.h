#pragma once
// The name-change screen, shown when the media server refuses a duplicate
// display name. Its data is the name the server suggests, which fills the
// field. Submit (button, or Enter while the button is enabled) makes the
// field's text the session's user name, sends "setUserName" with it and
// shows the screen beneath again. The button is enabled while the field
// holds text other than blanks.
#include "ui/View.h"

class QLabel;
class QLineEdit;
class QPushButton;

class GuestNameChange : public ui::View {
    Q_OBJECT
public:
    GuestNameChange();

    QLabel *lbl_ChangeName;
    QLabel *lbl_MeetingName;
    QLineEdit *lbl_NewUserName;
    QPushButton *btn_Submit;
    QString defaultUserName() const { return m_defaultUserName; }

    void submit();

protected:
    void viewAdded() override;

private:
    QString m_defaultUserName;
};
