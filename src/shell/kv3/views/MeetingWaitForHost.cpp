/*
 * Lays out a single centred label in the constructor and hides the action bar; no handlers are
 * connected, so the screen offers the user nothing to press.
 */
#include "MeetingWaitForHost.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv3::views {

MeetingWaitForHost::MeetingWaitForHost() : ui::View(QStringLiteral("MeetingWaitForHost"))
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    lbl_InfoMessage = new QLabel(QStringLiteral("Please wait: the host will let you into the meeting shortly."), this);
    lbl_InfoMessage->setObjectName(QStringLiteral("lbl_InfoMessage"));
    lbl_InfoMessage->setAlignment(Qt::AlignCenter);
    col->addWidget(lbl_InfoMessage);
}

} // namespace kv3::views
