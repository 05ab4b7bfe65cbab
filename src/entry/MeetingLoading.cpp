/*
 * Starts a MeetingLookup when the view is added and turns its signals into navigation or a text on
 * the label. Pushes and pops go through the clock's defer(), so they do not run inside the signal
 * or the viewAdded() that asked for them. The "searched" mark in the view's data tells a first
 * showing from a return.
 */
#include "MeetingLoading.h"

#include "MeetingJoiner.h"
#include "MeetingLookup.h"
#include "clock/Clock.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/HostMap.h"
#include "ui/BusyIndicator.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace entry {

MeetingLoading::MeetingLoading() : ui::View(QStringLiteral("MeetingLoading"))
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->addStretch();
    busy = new ui::BusyIndicator(this);
    busy->setObjectName(QStringLiteral("busy"));
    col->addWidget(busy, 0, Qt::AlignHCenter);
    lbl_Info = new QLabel(QStringLiteral("Looking for the meeting..."), this);
    lbl_Info->setObjectName(QStringLiteral("lbl_Info"));
    lbl_Info->setTextFormat(Qt::PlainText); // fault texts come from the server
    lbl_Info->setWordWrap(true);
    lbl_Info->setAlignment(Qt::AlignCenter);
    col->addWidget(lbl_Info);
    col->addStretch();
}

void MeetingLoading::viewAdded()
{
    if (data().get(u"searched").toBool()) {
        clk::Clock::instance().defer([this] { leave(false); }, this);
        return;
    }
    // The data is copied, marked and put back before the search starts, so the mark is there
    // whatever the outcome.
    amf::Value noted = data();
    noted.set(QStringLiteral("searched"), true);
    setData(noted);
    auto *app = meetingApp_Tellarion_Android::instance();
    m_lookup = new MeetingLookup(HostMap::shared().mapAddress(app ? app->s_dataServer() : QString()), this);
    connect(m_lookup, &MeetingLookup::noneFound, this, [this] { leave(true); });
    connect(m_lookup, &MeetingLookup::oneFound, this, [this](const amf::Value &row) {
        leadOn(QString::fromLatin1(kJoinView), amf::Value::record({{"showBack", false}, {"meeting", row}}));
    });
    connect(m_lookup, &MeetingLookup::severalFound, this, [this](const amf::Value &rows) {
        leadOn(QString::fromLatin1(kListView), amf::Value::record({{"showBack", false}, {"meetings", rows}}));
    });
    connect(m_lookup, &MeetingLookup::failed, this, [this](const QString &text) {
        busy->hide();
        lbl_Info->setText(text);
    });
    // A number becomes whole-number text, 1234.0 going out as "1234"; any other value goes by its
    // own text.
    const amf::Value &meeting = data().get(u"meeting");
    m_lookup->start(data().get(u"domain").toString(),
                    meeting.isNumber() ? QString::number(meeting.toInt()) : meeting.toString());
}

void MeetingLoading::leadOn(const QString &view, const amf::Value &data)
{
    // Later, not inside the search's answer: pushing removes this screen.
    clk::Clock::instance().defer(
        [this, view, data] {
            // A false from pushView() leaves this screen up, so the label then has to say why
            // nothing opened. Without a navigator there is nothing to do.
            ui::ViewNavigator *nav = navigator();
            if (!nav || nav->pushView(view, data))
                return;
            busy->hide();
            lbl_Info->setText(QStringLiteral("This build cannot open the screen %1.").arg(view));
        },
        this);
}

void MeetingLoading::leave(bool nothingFound)
{
    clk::Clock::instance().defer(
        [this, nothingFound] {
            QPointer<ui::ViewNavigator> nav = navigator();
            if (!nav)
                return;
            // With one view or none on the stack there is nothing beneath to go back to, so the
            // first view is opened afresh. With three, a return pops this view and uncovers the
            // second.
            if (nothingFound || nav->length() <= 1) {
                nav->popAll();
                nav->pushFirstView();
            } else {
                nav->popView();
            }
            // Comes after the first view is pushed, so that the popup lies over that one. A plain
            // return shows no text.
            if (nothingFound)
                if (auto *app = meetingApp_Tellarion_Android::instance())
                    MeetingJoiner::showError(*app, QString::fromLatin1(MeetingLookup::kNoMeetings));
        },
        this);
}

} // namespace entry
