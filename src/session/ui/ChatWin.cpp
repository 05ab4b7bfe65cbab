#include "ChatWin.h"

#include "clock/Clock.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevaxis::views {

using session::MeetingEvent;

ChatWin::ChatWin(FMSEndpoint *endpoint, QLabel *title, QWidget *parent)
    : QWidget(parent), m_endpoint(endpoint), m_title(title)
{
    if (!m_endpoint) {
        if (auto *app = meetingApp_Tellarion_Android::instance())
            m_endpoint = app->o_MediaServer;
    }
    m_history = endpointHistory(m_endpoint);
    auto *row = new QHBoxLayout(this);
    li_ChatViews = new QListWidget(this);
    li_ChatViews->setObjectName(QStringLiteral("li_ChatViews"));
    li_ChatViews->setMaximumWidth(260);
    auto *right = new QVBoxLayout;
    outputWindow_ta = new QPlainTextEdit(this);
    outputWindow_ta->setObjectName(QStringLiteral("outputWindow_ta"));
    outputWindow_ta->setReadOnly(true);
    Output_hg = new QWidget(this);
    auto *input = new QHBoxLayout(Output_hg);
    input->setContentsMargins(0, 0, 0, 0);
    chatInput_ti = new QLineEdit(Output_hg);
    chatInput_ti->setObjectName(QStringLiteral("chatInput_ti"));
    btn_Send = new QPushButton(tr("Send"), Output_hg);
    btn_Send->setObjectName(QStringLiteral("btn_Send"));
    input->addWidget(chatInput_ti, 1);
    input->addWidget(btn_Send);
    right->addWidget(outputWindow_ta, 1);
    right->addWidget(Output_hg);
    row->addWidget(li_ChatViews);
    row->addLayout(right, 1);
    connect(btn_Send, &QPushButton::clicked, this, &ChatWin::sendMessage);
    connect(chatInput_ti, &QLineEdit::returnPressed, this, [this] {
        if (Output_hg->isEnabled())
            sendMessage();
    });
    connect(li_ChatViews, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { chooseTarget(li_ChatViews->row(it)); });
}

ChatWin::~ChatWin()
{
    cleanup();
    for (const QPointer<ui::Callout> &p : std::as_const(m_previews)) {
        if (p)
            p->close(false);
    }
}

void ChatWin::start()
{
    if (!m_endpoint || m_listening)
        return;
    m_listening = true;
    using Handler = void (ChatWin::*)(const QString &);
    const std::pair<QString, Handler> events[] = {
        {MeetingEvent::CHAT_NEW, &ChatWin::handleLogEntry},
        {MeetingEvent::ALERT_NEW, &ChatWin::handleLogEntry},
        {MeetingEvent::PRIVATE_CHAT_NEW, &ChatWin::handlePrivateChat},
    };
    for (const auto &[type, handler] : events) {
        m_endpoint->listen<MeetingEvent>(type, this, [this, h = handler](const MeetingEvent &e) { (this->*h)(e.data); });
    }
    for (const QString &type : {MeetingEvent::CLEAR_CHAT, MeetingEvent::CLEAR_ALERTS}) {
        m_endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &) {
            // A private log on screen stays as it is.
            if (m_model.groupChosen())
                reloadLog();
        });
    }
    m_endpoint->listen<MeetingEvent>(MeetingEvent::CHAT_GROUP_CHANGED, this, [this](const MeetingEvent &) { updateChatList(); });
    updateChatList();
    reloadLog();
}

void ChatWin::cleanup()
{
    if (m_endpoint && m_listening)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
}

void ChatWin::updateChatList()
{
    m_model.updateChatList(m_endpoint ? m_endpoint->chatGroupMembers : QList<amf::Value>());
    li_ChatViews->clear();
    for (const ChatWinModel::Target &t : m_model.targets())
        li_ChatViews->addItem(t.label); // remote names: item text only
    if (m_model.selectedRow() >= 0)
        li_ChatViews->setCurrentRow(m_model.selectedRow());
    else
        li_ChatViews->clearSelection();
    Output_hg->setEnabled(m_model.inputEnabled());
}

void ChatWin::chooseTarget(int row)
{
    const QString title = m_model.choose(row, m_endpoint ? m_endpoint->chatGroupName : QString());
    if (title.isEmpty())
        return;
    if (m_title)
        m_title->setText(title);
    Output_hg->setEnabled(m_model.inputEnabled());
    reloadLog();
}

void ChatWin::reloadLog()
{
    if (m_model.groupChosen()) {
        m_model.reloadGroup(m_history.group ? m_history.group() : LogEntries());
    } else {
        const std::optional<LogEntries> h = m_history.privateChat ? m_history.privateChat(m_model.privateKey()) : std::nullopt;
        m_model.reloadPrivate(h ? &*h : nullptr);
    }
    showLog();
}

void ChatWin::showLog()
{
    outputWindow_ta->setPlainText(m_model.log());
    outputWindow_ta->verticalScrollBar()->setValue(outputWindow_ta->verticalScrollBar()->maximum());
}

void ChatWin::handleLogEntry(const QString &text)
{
    if (m_model.groupLineAppends()) {
        m_model.appendEntry(text, QDateTime::currentDateTime());
        showLog();
    } else {
        flashChatPreview(text, 0);
    }
}

void ChatWin::handlePrivateChat(const QString &text)
{
    const ChatWinModel::PrivateLine p = m_model.privateLine(text);
    if (p.append) {
        m_model.appendEntry(text, QDateTime::currentDateTime());
        showLog();
        return;
    }
    for (int row : p.previewRows)
        flashChatPreview(text, row);
}

void ChatWin::flashChatPreview(const QString &text, int row)
{
    auto *callout = new ui::Callout;
    callout->setObjectName(QStringLiteral("chatPreview"));
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMaximumWidth(420);
    label->setText(text.size() > kPreviewMaxChars ? text.left(kPreviewMaxChars) + QStringLiteral("…") : text);
    callout->setContent(label);
    QListWidgetItem *it = li_ChatViews->item(row);
    QWidget *anchor = li_ChatViews;
    callout->open(anchor, false);
    if (it) {
        const QRect r = li_ChatViews->visualItemRect(it);
        Q_UNUSED(r);
    }
    m_previews.append(callout);
    QPointer<ui::Callout> guard(callout);
    auto *timer = new clk::Timer(clk::Clock::instance().singleShot(kPreviewMs, [guard] {
        if (guard)
            guard->close(false);
    }, callout));
    connect(callout, &QObject::destroyed, [timer] { delete timer; });
}

QList<ui::Callout *> ChatWin::previews() const
{
    QList<ui::Callout *> out;
    for (const QPointer<ui::Callout> &p : m_previews) {
        if (p && p->isOpen())
            out << p.data();
    }
    return out;
}

void ChatWin::sendMessage()
{
    if (!Output_hg->isEnabled() || !m_endpoint)
        return;
    const std::optional<ChatWinModel::Send> s = m_model.send(chatInput_ti->text(), m_endpoint->userName);
    if (!s)
        return;
    if (!s->localEcho.isEmpty()) {
        if (m_history.addPrivate)
            m_history.addPrivate(s->privateKey, s->privateLine);
        m_model.appendEntry(s->localEcho, QDateTime::currentDateTime());
        showLog();
    }
    chatInput_ti->clear();
    m_endpoint->callFMServer(QStringLiteral("sendChat"), std::nullopt,
                             {amf::Value::list({amf::Value(s->target)}), amf::Value(s->line)});
}

} // namespace brevaxis::views
