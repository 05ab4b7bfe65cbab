#pragma once
// The standard meeting's chat screen: one running log of the public chat
// and the server's notices, and an input line that writes to everyone. The
// log is rebuilt from the endpoint's history each time the screen is added
// and follows new lines while it shows (ChatLog); an own line appears when
// the server delivers it back. The log is plain text.
#include "session/meeting/MeetingView.h"
#include "session/screens/ChatLog.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv3::views {

class Chat : public MeetingView {
    Q_OBJECT
public:
    static constexpr const char *CLASS_NAME = "kv3.views.Chat";
    static constexpr const char *kNoMessages = "No messages.";

    explicit Chat(QWidget *parent = nullptr);
    ~Chat() override;

    QLabel *Pub_lbl;
    QPlainTextEdit *outputWindow_ta;
    QLineEdit *chatInput_ti;
    QPushButton *btn_Send;

    const ChatLog &log() const { return m_log; }
    // The send button and Enter in the input line.
    void sendMessage();

protected:
    void onMeetingViewAdd() override;
    void onMeetingViewRemove() override;

private:
    QPointer<FMSEndpoint> m_endpoint; // the endpoint heard while on the stack
    void reload();
    void append(const QString &line, const QDateTime &when);
    void showLog();
    void scrollToEnd();

    ChatLog m_log;
};

} // namespace kv3::views
