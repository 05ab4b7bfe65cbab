#pragma once
// Keeps the device from going idle (screen saver, screen blanking) while a
// meeting is connected. On the desktop this asks the session's screen-saver
// service (org.freedesktop.ScreenSaver on the D-Bus session bus) to inhibit
// idling; without a session bus or without that service it does nothing but
// log a note, so the app runs the same everywhere.
//
// Usage: dev::KeepAwake::instance().setKeepAwake(true) on connect,
//        dev::KeepAwake::instance().setKeepAwake(false) on disconnect.
// Calls are idempotent and never block: the D-Bus calls are asynchronous, and
// a release requested while an inhibit is still on its way is carried out
// when its answer arrives.
#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace dev {

class KeepAwake : public QObject {
    Q_OBJECT
public:
    // `bus` is the connection to talk on; `service` and `path` name the
    // screen-saver service (tests register a stand-in under another name).
    explicit KeepAwake(const QDBusConnection &bus, QObject *parent = nullptr,
                       const QString &service = QStringLiteral("org.freedesktop.ScreenSaver"),
                       const QString &path = QStringLiteral("/org/freedesktop/ScreenSaver"));
    ~KeepAwake() override;

    // The process-wide instance, on the session bus. A test may install its
    // own (nullptr restores the default).
    static KeepAwake &instance();
    static void install(KeepAwake *keepAwake);

    // Requested idle mode: true = keep awake, false = normal.
    void setKeepAwake(bool on);
    bool keepAwake() const { return m_wanted; }
    // Whether the screen-saver service currently holds our inhibit.
    bool inhibited() const { return m_cookie != 0; }

    QString applicationName() const { return m_appName; }
    void setApplicationName(const QString &name) { m_appName = name; }

signals:
    // Emitted when the service has granted or released our inhibit.
    void inhibitedChanged(bool inhibited);

private:
    void sync();
    void sendInhibit();
    void sendUnInhibit();

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QString m_appName;
    bool m_wanted = false;
    bool m_pending = false; // an Inhibit or UnInhibit call is on its way
    quint32 m_cookie = 0;
    bool m_warned = false;
};

} // namespace dev
