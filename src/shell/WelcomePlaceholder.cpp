/*
 * Puts up a plain entry screen and ties it to the application object at two moments. The
 * constructor builds the widgets and resets the skin, and viewAdded fills in what may have changed
 * by the time the screen is on the stack. Without an application object the widgets still exist,
 * but the version and key stay blank.
 */
#include "WelcomePlaceholder.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/BusyIndicator.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

WelcomePlaceholder::WelcomePlaceholder() : ui::View(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView))
{
    setTitle(QString());
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    auto *heading = new QLabel(QStringLiteral("Tellarion"), this);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() * 2);
    heading->setFont(f);
    col->addWidget(heading);
    ti_Key = new QLineEdit(this);
    ti_Key->setObjectName(QStringLiteral("ti_Key"));
    ti_Key->setPlaceholderText(QStringLiteral("Deposition key"));
    ti_Key->setMaximumWidth(360);
    col->addWidget(ti_Key, 0, Qt::AlignHCenter);
    busy = new ui::BusyIndicator(this);
    busy->hide();
    col->addWidget(busy, 0, Qt::AlignHCenter);
    col->addStretch(1);
    lbl_Version = new QLabel(this);
    lbl_Version->setObjectName(QStringLiteral("lbl_Version"));
    lbl_Version->setTextFormat(Qt::PlainText);
    col->addWidget(lbl_Version, 0, Qt::AlignRight);

    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        // The record is emptied before applySkin runs, so settings left from an earlier skin are
        // gone by then.
        app->o_skinSettings = amf::Value::record();
        app->applySkin();
    }
}

void WelcomePlaceholder::viewAdded()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app)
        return;
    app->s_skinPath.clear();
    lbl_Version->setText(QStringLiteral("v") + app->getAppVersion());
    ti_Key->setText(app->o_userSettings.get(u"lastDepoKey").toString());
    // The timer is looked at only here, so one that starts or stops later does not change the
    // indicator by itself.
    busy->setVisible(app->t_Auto.isActive());
}
