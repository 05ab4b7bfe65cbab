#pragma once
// The local realtime screen: the court reporter's transcript read straight
// from the stream host over TCP (no meeting). It logs in, reads the header
// and tag, sends the client information to hosts that take it, and hands
// every further byte to the stream decoder, which fills the screen's
// transcript control. Saving, the exit question, Reconnect, full screen,
// keep-awake and the first-connection tutorial are the screen's.
//
// The duties are split by file: TranscriptLocal.cpp (the screen and its
// buttons), TranscriptLocalStream.cpp (the connection and the bytes),
// TranscriptLocalTutorial.cpp (the tutorial pages).
//
// The screen's data holds only the host's address ("ip"); the password is
// handed to connectSocket, or read from the keychain ("localPassword") when
// the screen is made again from its data. It is never logged or shown.
#include "realtime/LocalStreamReader.h"
#include "transcript/ui/StenoView.h"
#include "clock/Clock.h"

#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <memory>

class MessagePopup;
class QLabel;
class QPushButton;
class QScrollArea;
class Steno;
class StenoDataProcessor;
class TranscriptExport;
class TranscriptSaveFlow;
namespace brevaxis::overlays {
class TranscriptSaveRunner;
}

class TranscriptLocal : public StenoView {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("TranscriptLocal");
    static constexpr quint16 kDefaultPort = 8181;
    // At most this much is read from the socket per notification.
    static constexpr qint64 kReadBufferSize = 1 << 20;
    // Restarts that clear, in one read (a run of them clears once).
    static constexpr int kMaxRestartsPerRead = 64;

    static inline const QString MSG_UNABLE = QStringLiteral(
        "Unable to connect to the local Realtime Transcript. \n-Please make sure you are connected to the correct "
        "WiFi network.\n-Please enter the correct Realtime Address and Password.\n-Touch Reconnect to try again.");
    static inline const QString MSG_PASSWORD = QStringLiteral(
        "Unable to connect to the local Realtime Transcript. \n-Incorrect password.\n-Touch Reconnect to try again.");
    static inline const QString MSG_CLOSED = QStringLiteral(
        "The Realtime Transcript host closed the connection.\n-Touch Reconnect to try again.");
    static inline const QString MSG_LOADING = QStringLiteral("Loading transcript...");

    enum class State { Idle, Connecting, Header, History, Live, Closed, Failed };
    Q_ENUM(State)

    TranscriptLocal();
    ~TranscriptLocal() override;

    // Points the connection at another port (tests); identity by default.
    static void setPortRemap(std::function<quint16(quint16)> remap);

    Steno *stenoCtrl;
    QWidget *actionBar_hb;
    QPushButton *btn_Exit;
    QPushButton *btn_Reconnect;
    QWidget *g_Tutorial;

    // `server` is "host" or "host:port" ("[v6 address]:port"); `port` is the
    // port when the text names none.
    void connectSocket(const QString &server, const QString &password, quint16 port = kDefaultPort);
    struct Address {
        QString host;
        quint16 port = kDefaultPort;
        QString error; // why the text is not an address; "" when it is
    };
    // "host", "host:port", "[::1]:port", or a bare IPv6 address (its colons
    // are not a port).
    static Address splitAddress(const QString &text, quint16 defaultPort = kDefaultPort);
    void saveTranscript() override;
    void onFullscreenClick() override;
    // The Exit and Reconnect buttons.
    void exitClicked();
    // Closing the window asks the exit question; leaving then closes it.
    bool askBeforeClosing() override;
    void reconnectClicked();

    State state() const { return m_state; }
    const LocalStreamReader &stream() const { return m_reader; }
    StenoDataProcessor *decoder() const { return m_decoder.get(); }
    QString transcriptId() const;
    brevaxis::overlays::TranscriptSaveRunner *saving() const { return m_saving.get(); }
    // The error popups this screen opened and that are still open.
    QList<MessagePopup *> errorPopups() const;
    bool tutorialViewed() const { return m_tutorialViewed; }
    void skipTutorial();
    void doneTutorial();

signals:
    void stateChanged(TranscriptLocal::State state);

protected:
    void viewAdded() override;
    void viewRemoved() override;

private:
    Address m_address; // where the connection goes
    bool m_closeWindowOnExit = false;
    // TranscriptLocalStream.cpp
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void handlePacket(QByteArrayView packet);
    // One step of a read; true with `rest` set when a restart leaves bytes
    // that are a packet of their own.
    bool handleOnePacket(QByteArrayView packet, QByteArrayView *rest);
    QByteArray m_restartCarry; // the start of a restart that a read cut off
    void decode(QByteArrayView packet, qsizetype start);
    void sendClientInfo();
    void fail(const QString &message);
    void showWhatCame();
    void stopListening();
    void setState(State s);

    // TranscriptLocalTutorial.cpp
    void buildTutorial();
    void showTutorial();
    void layoutTutorial();
    void hideTutorial();
    void tutorialScrolled();

    void showError(const QString &message);
    void leave();

    Steno *makeControl();

    State m_state = State::Idle;
    LocalStreamReader m_reader;
    std::unique_ptr<StenoDataProcessor> m_decoder;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_password;
    bool m_connectAsked = false;
    // The save flow (TranscriptSaveFlow: title, store id, the dialogs).
    std::unique_ptr<TranscriptSaveFlow> m_saveFlow;
    std::unique_ptr<TranscriptExport> m_export;
    std::unique_ptr<brevaxis::overlays::TranscriptSaveRunner> m_saving;
    QList<QPointer<MessagePopup>> m_errors;
    bool m_exitOpen = false;
    bool m_tutorialViewed = false;
    QScrollArea *li_Tutorial = nullptr;
    QList<QLabel *> m_pages;
    QPushButton *statusBar_done = nullptr;
    QPushButton *statusBar_skip = nullptr;
    QLabel *statusBar_swipe = nullptr;
    QWidget *m_main = nullptr;
};
