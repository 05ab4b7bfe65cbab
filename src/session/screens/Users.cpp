/*
 * Shows the endpoint's participants as a list that can't be selected from. Adding the screen
 * stores the endpoint, subscribes to its refresh event and fills the list; each later event runs
 * rebuild() again. Removing the screen unsubscribes and clears the pointer.
 */
#include "Users.h"

#include "ScreenTitle.h"
#include "UserListFilter.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using session::MeetingEvent;

namespace kv3::views {

Users::Users(QWidget *parent) : MeetingView(QString::fromLatin1(CLASS_NAME), parent)
{
    auto *col = new QVBoxLayout(content);
    Users_lbl = makeScreenTitle(QStringLiteral("Participants"), QStringLiteral("Users_lbl"), content);
    col->addWidget(Users_lbl);
    li_Users = new QListWidget(content);
    li_Users->setObjectName(QStringLiteral("li_Users"));
    li_Users->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px 6px; }"));
    li_Users->setSelectionMode(QAbstractItemView::NoSelection); // a tap does nothing
    li_Users->setFocusPolicy(Qt::NoFocus);
    col->addWidget(li_Users, 1);
}

Users::~Users()
{
    // Covers destruction while still on the stack; after a normal removal the pointer is already
    // null.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

void Users::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    m_endpoint = endpoint();
    if (!m_endpoint)
        return;
    m_endpoint->listen<MeetingEvent>(MeetingEvent::USERS_REFRESH_ALL, this, [this](const MeetingEvent &) { rebuild(); });
    rebuild();
    colourTitleFromSkin(Users_lbl);
}

void Users::onMeetingViewRemove()
{
    MeetingView::onMeetingViewRemove();
    // Must come before the pointer is cleared, or the listener would stay registered.
    if (m_endpoint)
        m_endpoint->removeEventListener(MeetingEvent::USERS_REFRESH_ALL, this);
    m_endpoint = nullptr;
}

void Users::rebuild()
{
    if (!m_endpoint)
        return;
    // The stored entries and the widget's rows are replaced together, so a_VisibleUsers() keeps
    // matching what is displayed.
    m_visible = UserListFilter::visible(m_endpoint->users(), m_endpoint->canShowGuests);
    li_Users->clear();
    li_Users->addItems(UserListFilter::labels(m_visible)); // plain text
}

} // namespace kv3::views
