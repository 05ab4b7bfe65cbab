#pragma once
// The tech-support chat popup of a deposition: the user answers a support
// technician's request for a chat, then chats with the technician. The
// deposition screen builds one per help session, sets fmsConnectionPath and
// techUserName and opens it; the popup then connects (TechHelp, as a guest,
// with the endpoint's user name and id) and stays hidden until the support
// application accepts the connection. A failed or refused connection closes
// it unseen.
//
// Accept sends "sessionAccept" true and shows the chat; Deny sends false and
// closes. Each received line becomes a chat row (ChatText, the transcript's
// stamp, then the line without its bold marks, as plain characters); the
// user's own lines show only when the support application sends them back.
// When the technician leaves, the input goes and closeWindow_btn closes the
// popup. Every close disconnects. The popup is dragged vertically only.
#include "ui/Popup.h"

#include <QPointer>

class ChatText;
class FMSEndpoint;
class QLabel;
class QLineEdit;
class QPushButton;

namespace session {
class TechHelp;
}

namespace brevaxis::overlays {

class TechHelpChatSkin;

class TechHelpChatMobile : public ui::Popup {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("com.brevaxis.overlays.TechHelpChatMobile");

    // `endpoint` null: the application's.
    explicit TechHelpChatMobile(FMSEndpoint *endpoint = nullptr, QWidget *parent = nullptr);
    ~TechHelpChatMobile() override;

    QString fmsConnectionPath;
    QString techUserName;
    session::TechHelp *o_TechHelp = nullptr;

    QLabel *title_lbl = nullptr;
    QWidget *question_vg = nullptr;
    QLabel *question_lbl = nullptr;
    QPushButton *accept_btn = nullptr;
    QPushButton *deny_btn = nullptr;
    QWidget *chat_vg = nullptr;
    QLabel *chatHeader_lbl = nullptr;
    ChatText *ct_History = nullptr;
    QLabel *textStatus_lbl = nullptr;
    QLineEdit *chatInput_ti = nullptr;
    QPushButton *send_btn = nullptr;
    QWidget *addOpt_hg = nullptr;
    QPushButton *closeWindow_btn = nullptr;

    TechHelpChatSkin *skin() const { return m_skin; }
    bool isAccepted() const { return m_connected; }

    // The row text of a received log: its newest line, every "<b>" and
    // "</b>" removed, at most kRowMaxChars of it.
    static QString rowText(const QString &newestLine);
    // A status text as the label shows it (one line, at most kStatusMaxChars).
    static QString statusText(const QString &status);
    static constexpr int kStatusMaxChars = 200;

    // Ends the conversation: disconnects, stops listening, closes.
    void closeChat();

protected:
    void createContent() override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void listen();
    void stopListening();
    void accepted();
    void accept();
    void deny();
    void messageReceived();
    void statusChanged();
    void techDisconnected();
    void send();
    void addRow(const QString &text);
    int dragLimit() const;

    QPointer<FMSEndpoint> m_endpoint;
    TechHelpChatSkin *m_skin = nullptr;
    bool m_connected = false;
    bool m_closing = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
};

} // namespace brevaxis::overlays
