#include "MeetingList.h"

#include "MeetingJoiner.h"
#include "MeetingListing.h"
#include "MeetingLookup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace entry {

MeetingList::MeetingList() : ui::View(QStringLiteral("MeetingList"))
{
    setTitle(QStringLiteral("Meeting List"));
    btn_Back = new QPushButton(QStringLiteral("Back"), this);
    btn_Back->setObjectName(QStringLiteral("btn_Back"));
    btn_Back->hide();
    setNavigationContent({btn_Back});
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        if (navigator())
            navigator()->popView();
    });
    auto *col = new QVBoxLayout(this);
    li_Meetings = new QListWidget(this);
    li_Meetings->setObjectName(QStringLiteral("li_Meetings"));
    col->addWidget(li_Meetings);
    connect(li_Meetings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectMeeting(li_Meetings->row(item)); });
}

void MeetingList::viewAdded()
{
    btn_Back->setVisible(data().get(u"showBack").toBool());
    const amf::Value &meetings = data().get(u"meetings");
    li_Meetings->clear();
    if (!meetings.isList() || meetings.size() == 0) {
        m_meetings = amf::Value::list();
        if (auto *app = meetingApp_Tellarion_Android::instance())
            MeetingJoiner::showError(*app, QString::fromLatin1(MeetingLookup::kNoMeetings));
        return;
    }
    m_meetings = meetings;
    li_Meetings->setUpdatesEnabled(false);
    for (const amf::Value &row : meetings.items())
        li_Meetings->addItem(MeetingListing::rowLabel(row)); // QListWidget items show plain text
    li_Meetings->setUpdatesEnabled(true);
}

void MeetingList::selectMeeting(int row)
{
    if (row < 0 || row >= m_meetings.size() || !navigator())
        return;
    navigator()->pushView(QString::fromLatin1(kJoinView),
                          amf::Value::record({{"showBack", true}, {"meeting", m_meetings.at(row)}}));
}

} // namespace entry
