/*
 * Builds the name-change form in the constructor and fills it in viewAdded(), where the screen's
 * data is read. Typing keeps the button's state in step with the field, and both ways of sending
 * end in submit(). The session is reached through the application object at each use, so the
 * screen keeps no pointer to it.
 */
#include "GuestNameChange.h"

#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"
#include "ui/WrappedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GuestNameChange::GuestNameChange() : ui::View(QStringLiteral("GuestNameChange"))
{
    setTitle(QString());
    auto *heading = new QLabel(QStringLiteral("Change Name"), this);
    setTitleContent({heading});
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    lbl_ChangeName = new QLabel(QStringLiteral("Another participant already uses this name. Please choose another one."), this);
    lbl_ChangeName->setTextFormat(Qt::PlainText);
    lbl_ChangeName->setAlignment(Qt::AlignHCenter);
    ui::fixWrappedWidth(lbl_ChangeName, 400);
    lbl_MeetingName = new QLabel(this);
    lbl_MeetingName->setTextFormat(Qt::PlainText);
    lbl_NewUserName = new QLineEdit(this);
    lbl_NewUserName->setObjectName(QStringLiteral("lbl_NewUserName"));
    lbl_NewUserName->setMaximumWidth(400);
    btn_Submit = new QPushButton(QStringLiteral("Submit"), this);
    btn_Submit->setObjectName(QStringLiteral("btn_Submit"));
    for (QWidget *w : {static_cast<QWidget *>(lbl_ChangeName), static_cast<QWidget *>(lbl_MeetingName),
                       static_cast<QWidget *>(lbl_NewUserName), static_cast<QWidget *>(btn_Submit)})
        col->addWidget(w, 0, Qt::AlignHCenter);
    col->addStretch(1);
    connect(lbl_NewUserName, &QLineEdit::textChanged, this,
            [this](const QString &text) { btn_Submit->setEnabled(!text.trimmed().isEmpty()); });
    connect(btn_Submit, &QPushButton::clicked, this, &GuestNameChange::submit);
    // Enter reaches the field even while the button is disabled, so the button's state is checked
    // here; submit() itself does not test the text.
    connect(lbl_NewUserName, &QLineEdit::returnPressed, this, [this] {
        if (btn_Submit->isEnabled())
            submit();
    });
}

void GuestNameChange::viewAdded()
{
    m_defaultUserName = data().toString();
    lbl_NewUserName->setText(m_defaultUserName);
    // setText() emits textChanged only when the text changes: an empty suggestion in a still empty
    // field would leave the button as it was, so its state is set here too.
    btn_Submit->setEnabled(!m_defaultUserName.trimmed().isEmpty());
    if (auto *app = meetingApp_Tellarion_Android::instance(); app && app->o_MediaServer)
        lbl_MeetingName->setText(app->o_MediaServer->meetingName);
}

void GuestNameChange::submit()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    const QString name = lbl_NewUserName->text();
    // Without an application object or a media server nothing is sent, yet the screen is still
    // popped.
    if (app && app->o_MediaServer) {
        app->o_MediaServer->userName = name;
        app->o_MediaServer->callFMServer(QStringLiteral("setUserName"), std::nullopt, {name});
    }
    if (navigator())
        navigator()->popView();
}
