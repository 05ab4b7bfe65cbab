/*
 * Offers two buttons and passes the chosen word to the callout around it, which is closed with
 * that word as its data. The callout has to be set before the user answers, and the width limit is
 * worked out at the first show.
 */
#include "QuestionPopup.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

QuestionPopup::QuestionPopup(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setTextFormat(Qt::PlainText);
    lbl_Message->setWordWrap(true);
    col->addWidget(lbl_Message);
    auto *row = new QHBoxLayout;
    btn_Yes = new QPushButton(QStringLiteral("Yes"), this);
    btn_Yes->setObjectName(QStringLiteral("btn_Yes"));
    btn_No = new QPushButton(QStringLiteral("No"), this);
    btn_No->setObjectName(QStringLiteral("btn_No"));
    row->addWidget(btn_Yes);
    row->addWidget(btn_No);
    col->addLayout(row);
    connect(btn_Yes, &QPushButton::clicked, this, [this] { answer(QStringLiteral("Yes")); });
    connect(btn_No, &QPushButton::clicked, this, [this] { answer(QStringLiteral("No")); });
}

void QuestionPopup::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A widget can be shown many times, but the width is measured once.
    if (m_created)
        return;
    m_created = true;
    auto *app = meetingApp_Tellarion_Android::instance();
    // A window 1280 wide gives 1220; with no application window the widget's own window counts.
    const int screen = app && app->window() ? app->window()->width() : (window() ? window()->width() : 1084);
    i_ScreenWidth = screen - 60;
    setMaximumWidth(qMax(120, i_ScreenWidth));
}

void QuestionPopup::answer(const QString &data)
{
    // The pointer turns null when the callout is deleted, and a click then does nothing.
    if (m_caller)
        m_caller->close(true, amf::Value(data));
}

} // namespace brevaxis::overlays
