#pragma once
// The standard meeting's participant screen: a read-only list of the
// people in the meeting, in the server's order, without the guests while
// the meeting filters them (UserListFilter). It rebuilds from the endpoint
// each time it is added and on every change of the participant list or of
// the guest filter, and listens only while it is on the stack.
#include "session/meeting/MeetingView.h"

#include <QList>
#include <QPointer>

class QLabel;
class QListWidget;

namespace kv3::views {

class Users : public MeetingView {
    Q_OBJECT
public:
    static constexpr const char *CLASS_NAME = "kv3.views.Users";

    explicit Users(QWidget *parent = nullptr);
    ~Users() override;

    QLabel *Users_lbl;
    QListWidget *li_Users;
    // The entries shown, one per row.
    const QList<amf::Value> &a_VisibleUsers() const { return m_visible; }

protected:
    void onMeetingViewAdd() override;
    void onMeetingViewRemove() override;

private:
    QPointer<FMSEndpoint> m_endpoint; // the endpoint heard while on the stack
    void rebuild();

    QList<amf::Value> m_visible;
};

} // namespace kv3::views
