/*
 * Fills the list widget from the view's data when viewAdded() runs, and turns a tapped row number
 * back into a meeting record. The two methods meet in m_meetings: row n of the widget is element n
 * of that list, and selectMeeting() relies on this. The join form is handed the whole record, not
 * just its id.
 */
#include "MeetingList.h"

#include "MeetingJoiner.h"
#include "MeetingListing.h"
#include "MeetingLookup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/DateUtils.h"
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
    // One line each: laying out 10,000 rows measures one.
    li_Meetings->setUniformItemSizes(true);
    col->addWidget(li_Meetings);
    connect(li_Meetings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectMeeting(li_Meetings->row(item)); });
}

void MeetingList::viewAdded()
{
    btn_Back->setVisible(data().get(u"showBack").toBool());
    const amf::Value &meetings = data().get(u"meetings");
    li_Meetings->clear();
    // An element that is no record is no meeting: it gets no row.
    QList<amf::Value> rows;
    if (meetings.isList()) {
        rows.reserve(meetings.size());
        for (const amf::Value &row : meetings.items()) {
            if (row.isRecord())
                rows.append(row);
        }
    }
    // Covers a missing list, an empty one and one without a single record. m_meetings is emptied
    // along with the widget, so no row number passes the range check in selectMeeting().
    if (rows.isEmpty()) {
        m_meetings = amf::Value::list();
        if (auto *app = meetingApp_Tellarion_Android::instance())
            MeetingJoiner::showError(*app, QString::fromLatin1(MeetingLookup::kNoMeetings));
        return;
    }
    // Dropped elements shift the row numbers, so the filtered list is kept in that case: of
    // [record, null, record] two rows remain, and row 1 is the third element received. Equal sizes
    // mean nothing was dropped, and the received list serves as it is.
    m_meetings = rows.size() == meetings.size() ? meetings : amf::Value::list(rows);
    // One insertion of every row, the device zone asked for once.
    const QTimeZone zone = shell::DateUtils::deviceZone();
    QStringList labels;
    labels.reserve(m_meetings.size());
    for (const amf::Value &row : m_meetings.items())
        labels.append(MeetingListing::rowLabel(row, zone));
    li_Meetings->addItems(labels); // QListWidget items show plain text
}

void MeetingList::selectMeeting(int row)
{
    if (row < 0 || row >= m_meetings.size() || !navigator())
        return;
    // Without an id the join form would ask for meeting 0.
    if (m_meetings.at(row).get(u"Meet_ID").toInt() <= 0) {
        if (auto *app = meetingApp_Tellarion_Android::instance())
            MeetingJoiner::showError(*app, QString::fromLatin1(kNoMeetingId));
        return;
    }
    navigator()->pushView(QString::fromLatin1(kJoinView),
                          amf::Value::record({{"showBack", true}, {"meeting", m_meetings.at(row)}}));
}

} // namespace entry
