#pragma once
// The first screen's dashboard: the dashboard login (ExhibitLogin), then the
// depositions the logged-in address is invited to ("getMeetingsByEmail" on
// the dashboard gateway), newest first and searched by meeting name; the
// exhibit browser beside them shows the selected invitation's files; Join
// hands its key to the remote section's key step; Export puts it into the
// calendar through the calendar editor.
//
// Answers of "getMeetingsByEmail" for an address other than the one now
// logged in, or for an opening of the dashboard before the last, are dropped.
#include "Invitations.h"
#include "amf/AmfValue.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ExhibitBrowser;
class ExhibitLogin;

namespace shell {
class CalendarManager;
}

namespace entry {

class Dashboard : public QWidget {
    Q_OBJECT
public:
    explicit Dashboard(QWidget *parent = nullptr);
    ~Dashboard() override;

    // The Dashboard button: the login panel, with the last address when one is stored.
    void openLogin();
    // After a password-reset link logged the user in.
    void openReset();
    void openDashboard();
    void leaveDashboard();
    void selectInvitation(int row);
    void joinSelected();
    void exportSelected();
    void applyColours(const amf::Value &color, const amf::Value &chromeOne, const amf::Value &chromeTwo);

    Invitations invitations;
    ExhibitLogin *vg_ExhibitLogin;
    QWidget *loginSection, *dashboardSection, *vg_Invites;
    QLabel *lbl_Inv;
    QLineEdit *txt_InviteSearch;
    QListWidget *myInvitations_list;
    QPushButton *InviteJoin_btn, *InviteExport_btn, *DashboardBack_btn;
    ExhibitBrowser *vg_Exhibits;
    shell::CalendarManager *calendar() const { return m_calendar.get(); }

signals:
    void headingChanged(const QString &heading);
    void leave();
    void join(const QString &key);

private:
    void refill();
    QString email() const;
    std::unique_ptr<shell::CalendarManager> m_calendar;
    quint64 m_opening = 0;
};

} // namespace entry
