/*
 * Shows one chat log at a time, with a target list beside it and an input row below. Endpoint
 * events enter through the listeners set in start(): the model decides whether a line belongs to
 * the log on screen, which appends it, or to another target, which flashes a short callout at that
 * target's row. Picking a target goes the other way, from the list through the model to a full
 * reload. The model's entries and the rows in the output view are changed together, so a change to
 * one needs the matching change to the other. Nothing arrives before start() or after cleanup().
 */
#include "ChatWin.h"

#include "clock/Clock.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "session/ChatLineFormat.h"
#include "transcript/MobileLineObject.h"
#include "transcript/ui/ChatText.h"
#include "transcript/ui/StenoLineModel.h"
#include "ui/Callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::views {

using session::MeetingEvent;

ChatWin::ChatWin(FMSEndpoint *endpoint, QLabel *title, QWidget *parent)
    : QWidget(parent), m_endpoint(endpoint), m_title(title)
{
    // With no endpoint passed in, the running application's media server is used. Without an
    // application either, m_endpoint stays null, and start() and sendMessage() then return without
    // doing anything.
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
    outputWindow_ta = new ChatText(this);
    outputWindow_ta->setObjectName(QStringLiteral("outputWindow_ta"));
    // Every entry shows the time it was kept, whatever the transcript shows.
    outputWindow_ta->setOwnTimes(true);
    // The input field and the Send button share this parent, so enabling or disabling it switches
    // both at once.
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
    // itemClicked comes from the user's click and not from setCurrentRow(), so updateChatList()
    // can restore the selection without running chooseTarget() and reloading the log.
    connect(li_ChatViews, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { chooseTarget(li_ChatViews->row(it)); });
}

ChatWin::~ChatWin()
{
    cleanup();
    // The callouts are created without a parent, so they are closed here explicitly. The guarded
    // pointers skip those already destroyed.
    for (const QPointer<ui::Callout> &p : std::as_const(m_previews)) {
        if (p)
            p->close(false);
    }
}

void ChatWin::start()
{
    // A second call while listening returns here; otherwise each event would be handled twice and
    // its line appended twice.
    if (!m_endpoint || m_listening)
        return;
    // The skin's background piece behind the panel.
    if (auto *app = meetingApp_Tellarion_Android::instance(); app && !m_background)
        m_background = app->skinBackground(this);
    // The flag is what lets cleanup() know there are listeners to remove. cleanup() resets it, so
    // start() may be called again afterwards.
    m_listening = true;
    // Chat lines and alerts share one handler and therefore one group log.
    for (const QString &type : {MeetingEvent::CHAT_NEW, MeetingEvent::ALERT_NEW})
        m_endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &e) { handleLogEntry(e.data); });
    m_endpoint->listen<MeetingEvent>(MeetingEvent::PRIVATE_CHAT_NEW, this,
                                     [this](const MeetingEvent &e) { handlePrivateChat(e.data, e.senderID); });
    for (const QString &type : {MeetingEvent::CLEAR_CHAT, MeetingEvent::CLEAR_ALERTS}) {
        m_endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &) {
            // A private log on screen stays as it is.
            if (m_model.groupChosen())
                reloadLog();
        });
    }
    m_endpoint->listen<MeetingEvent>(MeetingEvent::CHAT_GROUP_CHANGED, this, [this](const MeetingEvent &) { updateChatList(); });
    // The targets are built before the log is loaded, because reloadLog() asks the model which
    // target is chosen.
    updateChatList();
    reloadLog();
}

void ChatWin::cleanup()
{
    // Runs from the destructor as well as from the owner's call; the flag makes the second run
    // harmless. The endpoint may already be gone, which the guarded pointer shows as null.
    if (m_endpoint && m_listening)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
}

void ChatWin::updateChatList()
{
    m_model.updateChatList(m_endpoint ? m_endpoint->chatGroupMembers : QList<amf::Value>());
    // Clearing the widget also loses its selection, so the row is set again from the model, which
    // has just been given the new member list. A negative row means that no target is selected.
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
    // An empty title is the model's answer that the choice changes nothing here: the title label,
    // the input row and the log all stay as they are.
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
        // A history function that is not set counts as an empty log, so the panel also works with
        // a default History.
        m_model.reloadGroup(m_history.group ? m_history.group() : LogEntries());
    } else {
        const auto read = [this](const QString &key) {
            return m_history.privateChat ? m_history.privateChat(key) : std::nullopt;
        };
        // The private log is looked up under two keys, the user's id and the name, and the model
        // receives both. A null pointer stands for a key without a log, which differs from a log
        // that is empty. The pointers refer to these local values and are valid just for this
        // call.
        const std::optional<LogEntries> byId = read(m_model.privateKey());
        const std::optional<LogEntries> byName = read(m_model.nameKey());
        m_model.reloadPrivate(byId ? &*byId : nullptr, byName ? &*byName : nullptr);
    }
    showLog();
}

MobileLineObject ChatWin::logRow(const ChatWinModel::LogEntry &entry)
{
    const QString shown = session::chatDisplayLine(entry.message);
    // The limit applies to the display form, after chatDisplayLine(). A line of 20001 characters
    // shows its first 20000 and an ellipsis; one of exactly 20000 is shown whole.
    const QString text = shown.size() > kRowMaxChars ? shown.left(kRowMaxChars) + QStringLiteral("…") : shown;
    return MobileLineObject(amf::Value::record({{"timestamp", ChatWinModel::timePrefix(entry.date).trimmed()}, {"buffer", text}}));
}

void ChatWin::showLog()
{
    QList<MobileLineObject> rows;
    rows.reserve(m_model.entries().size());
    for (const ChatWinModel::LogEntry &e : m_model.entries())
        rows.append(logRow(e));
    // Replaces all rows in one step, then moves to the newest. A single new line takes the cheaper
    // way through appendEntry().
    outputWindow_ta->rows()->setRows(std::move(rows));
    outputWindow_ta->scrollToBottom();
}

void ChatWin::appendEntry(const QString &text)
{
    // The model comes first: the row is built from its last entry, which must exist by then. The
    // time is this device's clock at arrival, not a time sent with the message.
    m_model.appendEntry(text, QDateTime::currentDateTime());
    outputWindow_ta->lineAdd(logRow(m_model.entries().constLast()));
}

void ChatWin::handleLogEntry(const QString &text)
{
    if (m_model.groupLineAppends()) {
        appendEntry(text);
    } else {
        // Row 0 is the whole group, the first target in the list.
        flashChatPreview(text, 0);
    }
}

void ChatWin::handlePrivateChat(const QString &text, const QString &senderID)
{
    const ChatWinModel::PrivateLine p = m_model.privateLine(text, senderID);
    if (p.append) {
        appendEntry(text);
        return;
    }
    // The model may name several rows, which gives one callout per row, or none, in which case the
    // line leaves no trace on screen.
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
    const QString shown = session::chatDisplayLine(text);
    label->setText(shown.size() > kPreviewMaxChars ? shown.left(kPreviewMaxChars) + QStringLiteral("…") : shown);
    callout->setContent(label);
    // Anchored at the entry's row, or at the nearest edge of the list when
    // that row is scrolled out of view.
    QWidget *anchor = li_ChatViews;
    if (QListWidgetItem *it = li_ChatViews->item(row)) {
        QWidget *view = li_ChatViews->viewport();
        QRect r = li_ChatViews->visualItemRect(it);
        // Moves the rectangle into the viewport. With a viewport 200 high and a row 20 high, a top
        // of 500 becomes 180 and a top of -40 becomes 0. The inner qMax keeps the upper bound from
        // going below 0 when the row is taller than the viewport.
        r.moveTop(qBound(0, r.top(), qMax(0, view->height() - r.height())));
        // The callout needs a widget to point at and a list item is not one, so an empty widget is
        // laid over the row. It lets mouse events through to the list and is deleted once the
        // callout is destroyed.
        anchor = new QWidget(view);
        anchor->setObjectName(QStringLiteral("chatPreviewAnchor"));
        anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
        anchor->setGeometry(r);
        anchor->show();
        connect(callout, &QObject::destroyed, anchor, &QObject::deleteLater);
    }
    callout->open(anchor, false);
    m_previews.append(callout);
    QPointer<ui::Callout> guard(callout);
    // The timer object has to outlive this function, so it sits on the heap and is deleted with
    // the callout. The guard covers a callout that was destroyed before the time ran out.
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
    // The Send button and the Return key both end here, and so may outside callers, so the enabled
    // state is tested again.
    if (!Output_hg->isEnabled() || !m_endpoint)
        return;
    // When the model returns nothing to send, the typed text stays in the input field.
    const std::optional<ChatWinModel::Send> s = m_model.send(chatInput_ti->text(), m_endpoint->userName);
    if (!s)
        return;
    // A local echo means the line must be shown from here: the history gets privateLine under the
    // private key, while the log on screen gets localEcho. Without an echo nothing is added at
    // this point.
    if (!s->localEcho.isEmpty()) {
        if (m_history.addPrivate)
            m_history.addPrivate(s->privateKey, s->privateLine);
        appendEntry(s->localEcho);
    }
    chatInput_ti->clear();
    m_endpoint->callFMServer(QStringLiteral("sendChat"), std::nullopt,
                             {amf::Value::list({amf::Value(s->target)}), amf::Value(s->line)});
}

} // namespace brevaxis::views
