/*
 * Shows a plain-text chat log and sends typed lines to the server. When the screen is added it
 * subscribes to the endpoint and rebuilds the log from the history. From then on a new line is
 * appended both to ChatLog's text and to the text widget, and a clear event rebuilds both. Sending
 * adds nothing to the log here. Removal ends the subscriptions and drops the endpoint, after which
 * reloading and sending do nothing.
 */
#include "Chat.h"

#include "ScreenTitle.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QHBoxLayout>
#include <QVBoxLayout>

using session::MeetingEvent;

namespace kv3::views {

Chat::Chat(QWidget *parent) : MeetingView(QString::fromLatin1(CLASS_NAME), parent)
{
    auto *col = new QVBoxLayout(content);
    Pub_lbl = makeScreenTitle(QStringLiteral("Public Chat"), QStringLiteral("Pub_lbl"), content);
    col->addWidget(Pub_lbl);
    outputWindow_ta = new QPlainTextEdit(content); // plain text: nothing in a line is markup
    outputWindow_ta->setObjectName(QStringLiteral("outputWindow_ta"));
    outputWindow_ta->setReadOnly(true);
    outputWindow_ta->setPlaceholderText(QString::fromLatin1(kNoMessages));
    col->addWidget(outputWindow_ta, 1);
    auto *row = new QHBoxLayout;
    chatInput_ti = new QLineEdit(content);
    chatInput_ti->setObjectName(QStringLiteral("chatInput_ti"));
    row->addWidget(chatInput_ti, 1);
    btn_Send = new QPushButton(QStringLiteral("Send"), content);
    btn_Send->setObjectName(QStringLiteral("btn_Send"));
    row->addWidget(btn_Send);
    col->addLayout(row);
    connect(btn_Send, &QPushButton::clicked, this, &Chat::sendMessage);
}

Chat::~Chat()
{
    // The listeners capture this object, so they must not outlive it. After a normal removal the
    // pointer is already null and nothing is left to do here.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

void Chat::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    m_endpoint = endpoint();
    if (!m_endpoint)
        return;
    for (const QString &type : {MeetingEvent::ALERT_NEW, MeetingEvent::CHAT_NEW})
        m_endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &e) {
            // A live line is stamped with its time of arrival, while reload() uses the date stored
            // in the history, so a line's stamp can differ after a rebuild.
            append(e.data, QDateTime::currentDateTime());
        });
    // Either clear reads the merged history again instead of emptying the log, so whatever the
    // endpoint still holds of the other kind stays in view.
    for (const QString &type : {MeetingEvent::CLEAR_CHAT, MeetingEvent::CLEAR_ALERTS})
        m_endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &) { reload(); });
    reload();
    // The unique connection keeps Enter from sending a line twice should the screen be added again
    // without a removal between.
    connect(chatInput_ti, &QLineEdit::returnPressed, this, &Chat::sendMessage, Qt::UniqueConnection);
    colourTitleFromSkin(Pub_lbl);
}

void Chat::onMeetingViewRemove()
{
    MeetingView::onMeetingViewRemove();
    if (m_endpoint) {
        for (const QString &type :
             {MeetingEvent::ALERT_NEW, MeetingEvent::CHAT_NEW, MeetingEvent::CLEAR_CHAT, MeetingEvent::CLEAR_ALERTS})
            m_endpoint->removeEventListener(type, this);
    }
    m_endpoint = nullptr;
    disconnect(chatInput_ti, &QLineEdit::returnPressed, this, &Chat::sendMessage);
}

void Chat::reload()
{
    if (!m_endpoint)
        return;
    m_log.reload(m_endpoint->chatAndAlertHistory());
    showLog();
}

void Chat::append(const QString &line, const QDateTime &when)
{
    const QString added = m_log.append(line, when);
    // A cursor of its own leaves the reader's selection alone. insertText() also starts no new
    // paragraph, which appendPlainText() would do before each entry although a chat line brings
    // its own line feed.
    QTextCursor end(outputWindow_ta->document());
    end.movePosition(QTextCursor::End);
    end.insertText(added); // plain text
    scrollToEnd();
}

void Chat::showLog()
{
    outputWindow_ta->setPlainText(m_log.text());
    scrollToEnd();
}

void Chat::scrollToEnd()
{
    // The newest line in view.
    QScrollBar *bar = outputWindow_ta->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Chat::sendMessage()
{
    if (!m_endpoint)
        return;
    const std::optional<QString> line = ChatLog::lineToSend(chatInput_ti->text(), m_endpoint->userName);
    if (!line)
        return;
    // The input is emptied only once there is a line to send, and without waiting for the server's
    // answer.
    chatInput_ti->clear();
    m_endpoint->callFMServer(QStringLiteral("sendChat"), std::nullopt,
                             {amf::Value::list({ChatLog::ALL}), *line});
}

} // namespace kv3::views
