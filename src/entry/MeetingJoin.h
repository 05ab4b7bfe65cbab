#pragma once
// The standard meeting's join form, pushed with {showBack, meeting}: the
// widgets over MeetingJoinForm. It finds the account's gateway (which then
// serves every web-service call of the app), fills the meeting's name, domain
// and date, reads the account record (skin addresses, exit address, licence)
// and has the skin loaded; then it checks what the user types and hands the
// join to a MeetingJoiner, taking the form back when the joiner stops short.
//
// Enter in the name, e-mail, password or host password field joins while Join
// is enabled; Enter in the host user name moves on to the host password. A
// marked field gets the focus and is scrolled into view. The fields are at
// most 1600 wide (the screen's width less 20 when narrower), the column 20
// wider, never wider than the screen. Texts from the server reach the
// widgets as plain text; the licence goes to a LicenceBrowser.
#include "MeetingJoinForm.h"
#include "ui/View.h"

#include <QHash>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class EndpointFinder;

namespace ui {
class BusyIndicator;
}

namespace entry {

class LicenceBrowser;

class MeetingJoin : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "MeetingJoin";
    static constexpr const char *kRegisterView = "Register";
    static constexpr int kMaxFieldWidth = 1600;
    static constexpr int kMargin = 20;

    MeetingJoin();
    ~MeetingJoin() override;

    QPushButton *btn_Back;
    QScrollArea *scroller;
    QWidget *column;
    QLabel *lbl_MeetingCaption, *lbl_MeetingName, *lbl_Domain, *lbl_Date;
    QLabel *lbl_NameCaption, *lbl_PasswordCaption;
    QLineEdit *ti_Name, *ti_Email, *ti_Password, *ti_HostUser, *ti_HostPassword;
    QCheckBox *cb_Host, *cb_Licence;
    LicenceBrowser *tb_Licence;
    QLabel *lbl_Recording, *lbl_Headset;
    QPushButton *btn_Join, *btn_Register;
    ui::BusyIndicator *busy;
    QWidget *domainRow, *dateRow, *emailRow, *passwordRow, *hostRow, *hostFields, *licenceRow, *recordingRow, *joinRow;

    MeetingJoinForm *form() const { return m_form.get(); }
    QLabel *errorLabel(MeetingJoinForm::Field field) const { return m_errors.value(field); }
    int fieldWidth() const { return m_fieldWidth; }

    // Where the form scrolls to bring a marked field into view: nowhere when
    // all of it shows; the top for a field within the first visible height;
    // the end for one within the last two; else the field in the middle.
    static int scrollTarget(int contentHeight, int visibleHeight, int fieldTop, int fieldHeight, int current);

protected:
    void viewAdded() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void displayMeeting();
    void gatewayFound(const QString &address);
    void accountAccepted(const amf::Value &account);
    void refresh();
    void fieldMarked(MeetingJoinForm::Field field);
    void handOver(const MeetingJoinForm::JoinRequest &request);
    void openRegistration();
    void joinByEnter();
    void layOut();

    std::unique_ptr<MeetingJoinForm> m_form;
    std::unique_ptr<EndpointFinder> m_finder;
    QHash<MeetingJoinForm::Field, QWidget *> m_fields;
    QHash<MeetingJoinForm::Field, QLabel *> m_errors;
    QString m_shownLicence;
    int m_fieldWidth = 0;
};

} // namespace entry
