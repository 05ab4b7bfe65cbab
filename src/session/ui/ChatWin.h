#pragma once
// The deposition's chat panel in the full chat pop-over: the targets (the
// whole group, then the other members of the user's chat group), the chosen
// target's log as chat rows (ChatText, one row per entry: its time, then the
// message as plain characters), and an input row that sends "sendChat". The
// rules are ChatWinModel's; the histories live in the endpoint and are read
// through a ChatWin::History, so the panel keeps nothing between openings.
#include "session/depo/ChatWinModel.h"

#include "ui/Callout.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ChatText;
class FMSEndpoint;
class MobileLineObject;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brevaxis::views {

class ChatWin : public QWidget {
    Q_OBJECT
public:
    using LogEntries = QList<ChatWinModel::LogEntry>;
    // Where the panel reads and keeps the chat histories.
    struct History {
        std::function<LogEntries()> group;                            // chat and alerts, oldest first
        std::function<std::optional<LogEntries>(const QString &)> privateChat; // by user id (or "Name: ")
        std::function<void(const QString &key, const QString &line)> addPrivate;
    };
    // The endpoint's own histories.
    static History endpointHistory(FMSEndpoint *endpoint);

    // `endpoint` null: the application's. `title` is the pop-over's title
    // label, rewritten when the user picks a target.
    explicit ChatWin(FMSEndpoint *endpoint = nullptr, QLabel *title = nullptr, QWidget *parent = nullptr);
    ~ChatWin() override;

    void setHistory(History h) { m_history = std::move(h); }
    // Starts: listens on the endpoint, builds the targets, loads the group log.
    void start();
    // Ends the subscriptions; the owner calls it before it drops the panel.
    void cleanup();

    void chooseTarget(int row);
    void sendMessage();
    const ChatWinModel &model() const { return m_model; }
    // The previews open now (each closes 500 ms after its own opening).
    QList<ui::Callout *> previews() const;

    // The chat row of one log entry: its time as the stamp, the message
    // (at most kRowMaxChars of it) as the text.
    static MobileLineObject logRow(const ChatWinModel::LogEntry &entry);

    QListWidget *li_ChatViews;
    ChatText *outputWindow_ta;
    QWidget *Output_hg;
    QLineEdit *chatInput_ti;
    QPushButton *btn_Send;

    static constexpr int kPreviewMs = 500;
    // A preview shows at most this many characters of a line.
    static constexpr int kPreviewMaxChars = 2000;
    // A log row shows at most this many characters of a line (the history
    // keeps it whole).
    static constexpr int kRowMaxChars = 20000;

private:
    void updateChatList();
    void reloadLog();
    void showLog();
    void appendEntry(const QString &text);
    void handleLogEntry(const QString &text);
    void handlePrivateChat(const QString &text, const QString &senderID = {});
    void flashChatPreview(const QString &text, int row);

    QPointer<FMSEndpoint> m_endpoint;
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_background; // the skin's piece, when the app has a skin
    History m_history;
    ChatWinModel m_model;
    bool m_listening = false;
    QList<QPointer<ui::Callout>> m_previews;
};

} // namespace brevaxis::views
