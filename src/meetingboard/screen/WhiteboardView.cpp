/*
 * Builds the whiteboard screen in its constructor and joins the board to the meeting on
 * activation. The first activation also prunes the tool buttons by the account's options; later
 * ones skip that, connect if the session is up and go back to select mode. The scroll state and
 * the check marks of the Scroll and Select buttons change together in toggleScroller, which the
 * tool buttons also use to leave scrolling.
 */
#include "WhiteboardView.h"

#include "WBMobile.h"
#include "meetingboard/WhiteboardManager.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv3::views {

WhiteboardView::WhiteboardView(QWidget *parent) : MeetingView(QString::fromLatin1(CLASS_NAME), parent)
{
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Whiteboard"), content);
    title->setObjectName(QStringLiteral("title"));
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch(1);
    toolBox = new QWidget(content);
    toolBox->setObjectName(QStringLiteral("toolBox"));
    auto *tools = new QHBoxLayout(toolBox);
    tools->setContentsMargins(0, 0, 0, 0);
    btn_Scroll = new QPushButton(QStringLiteral("Scroll"), toolBox);
    btn_Scroll->setObjectName(QStringLiteral("btn_Scroll"));
    btn_Scroll->setCheckable(true);
    btn_Select = new QPushButton(QStringLiteral("Select"), toolBox);
    btn_Select->setObjectName(QStringLiteral("select"));
    btn_Select->setCheckable(true);
    tools->addWidget(btn_Scroll);
    tools->addWidget(btn_Select);
    // A button per drawing tool; the account's list keeps only the ones it names.
    for (const QString &key : meetingboard::WBMobile::masterOptionsList()) {
        const QString tool = meetingboard::WBMobile::toolForKey(key);
        // "select" already has its button above, and "bridestamp" would add a second one labelled
        // "Stamp".
        if (key == QLatin1String("select") || key == QLatin1String("bridestamp"))
            continue;
        auto *button = new QPushButton(tool, toolBox);
        button->setObjectName(key);
        button->setCheckable(true);
        tools->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, tool, button] {
            // Leaving scroll mode sets the tool "Select", so it has to come before the setTool
            // below, or it would undo the choice.
            if (m_scrolling)
                toggleScroller(false);
            wb_Main->board()->toolController()->setTool(tool);
            // The click has already flipped the check mark. Setting it from the board's actual
            // tool keeps the button checked when the active tool is clicked again, and unchecked
            // if the tool was not taken.
            button->setChecked(wb_Main->board()->toolController()->selectedTool() == tool);
        });
    }
    col->addLayout(top);
    // The tool buttons on a row of their own, so that every kept one fits.
    auto *row = new QHBoxLayout;
    row->addWidget(toolBox);
    row->addStretch(1);
    col->addLayout(row);
    msArea = new QWidget(content);
    msArea->setObjectName(QStringLiteral("msArea"));
    msArea->setVisible(false);
    col->addWidget(msArea);
    wb_Main = new meetingboard::WBMobile(content);
    col->addWidget(wb_Main, 1);
    // Passes true on every click, so a second click on Scroll does not leave scroll mode;
    // toggleScroller puts the check mark back.
    connect(btn_Scroll, &QPushButton::clicked, this, [this] { toggleScroller(true); });
    connect(btn_Select, &QPushButton::clicked, this, [this] {
        if (btn_Select)
            toggleScroller(false);
    });
}

WhiteboardView::~WhiteboardView() = default;

void WhiteboardView::onMeetingViewActivate()
{
    MeetingView::onMeetingViewActivate();
    if (!m_initialised) {
        m_initialised = true;
        QString options;
        // Without an application object only "select" is kept, while an empty option text leads to
        // the full list below.
        if (auto *app = meetingApp_Tellarion_Android::instance())
            options = app->o_accountSettings.get(u"Acc_WBoardOptions").toString();
        else
            options = QStringLiteral("select");
        // Without the account field every master key stays (nothing is removed).
        if (options.isEmpty())
            options = meetingboard::WBMobile::masterOptionsList().join(QLatin1Char(','));
        wb_Main->init(toolBox, options);
        // init may have deleted this button; a null pointer keeps toggleScroller from using it
        // afterwards.
        if (!toolBox->findChild<QPushButton *>(QStringLiteral("select"), Qt::FindDirectChildrenOnly))
            btn_Select = nullptr;
    }
    FMSEndpoint *session = endpoint();
    // With no live connection the board is not joined, but select mode is still set below.
    if (session && session->connected() && session->nc_Connect())
        wb_Main->board()->connectAs(session->nc_Connect(), QString::number(session->meetingID));
    toggleScroller(false);
}

void WhiteboardView::onMeetingViewRemove()
{
    wb_Main->exit();
    MeetingView::onMeetingViewRemove();
}

void WhiteboardView::toggleScroller(bool scrolling)
{
    // setChecked does not emit clicked, so this does not call back into toggleScroller.
    btn_Scroll->setChecked(scrolling);
    wb_Main->setScrollMode(scrolling);
    if (scrolling) {
        if (btn_Select)
            btn_Select->setChecked(false);
    } else {
        // Comes after setScrollMode(false), which has turned creating and selecting on again.
        wb_Main->board()->toolController()->setTool(QStringLiteral("Select"));
        if (btn_Select)
            btn_Select->setChecked(true);
    }
    msArea->setVisible(false);
    m_scrolling = scrolling;
}

} // namespace kv3::views
