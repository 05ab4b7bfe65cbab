/*
 * Turns a wanted on/off state into Inhibit and UnInhibit calls on a D-Bus service, with at most
 * one watched call in flight. setKeepAwake() records the wish, and sync() compares it with the
 * held cookie to choose the call. The reply handlers update the cookie and normally run sync()
 * again, so a wish that changed in the meantime is caught up with. A cookie of 0 means that
 * nothing is held.
 */
#include "device/KeepAwake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcKeepAwake, "tell.device.keepawake")

namespace dev {

namespace {
// Does not own the object: if an installed instance is destroyed, this reads as null and
// instance() falls back to the default.
QPointer<KeepAwake> g_installed;
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

KeepAwake::KeepAwake(const QDBusConnection &bus, QObject *parent, const QString &service, const QString &path)
    : QObject(parent), m_bus(bus), m_service(service), m_path(path),
      m_appName(QCoreApplication::applicationName())
{
    if (m_appName.isEmpty())
        m_appName = QStringLiteral("Tellarion");
}

KeepAwake::~KeepAwake()
{
    // Release a held inhibit; the service would drop it with our connection
    // anyway, but a shared connection outlives this object.
    if (m_cookie != 0 && m_bus.isConnected()) {
        // No watcher is attached, because nobody is left to handle the answer.
        QDBusMessage msg = QDBusMessage::createMethodCall(m_service, m_path, kInterface, QStringLiteral("UnInhibit"));
        msg << m_cookie;
        m_bus.asyncCall(msg);
    }
}

KeepAwake &KeepAwake::instance()
{
    if (g_installed)
        return *g_installed;
    // Built on the first call that finds nothing installed; the application object, if it exists
    // by then, becomes its parent and destroys it.
    static KeepAwake *sessionInstance = new KeepAwake(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *sessionInstance;
}

void KeepAwake::install(KeepAwake *keepAwake)
{
    g_installed = keepAwake;
}

void KeepAwake::setKeepAwake(bool on)
{
    m_wanted = on;
    sync();
}

void KeepAwake::sync()
{
    // Example: true, then false before the Inhibit answer. The second call returns here with
    // m_wanted false; the answer stores cookie 7, and the sync() after it sends UnInhibit for 7.
    if (m_pending)
        return; // re-evaluated when the answer comes
    if (m_wanted && m_cookie == 0)
        sendInhibit();
    else if (!m_wanted && m_cookie != 0)
        sendUnInhibit();
}

void KeepAwake::sendInhibit()
{
    if (!m_bus.isConnected()) {
        if (!m_warned)
            qCInfo(lcKeepAwake) << "no D-Bus session bus; the device's idle mode is left to the system";
        // Shared with the failed-answer path, so an object logs one of the two notes, once.
        // m_pending stays false here, which lets a later setKeepAwake(true) try again.
        m_warned = true;
        return;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(m_service, m_path, kInterface, QStringLiteral("Inhibit"));
    msg << m_appName << QStringLiteral("A meeting is connected");
    m_pending = true;
    // The watcher is a child of this object, which is also the handler's context, so the handler
    // cannot run after destruction.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Must be cleared before sync(), which would otherwise return at once.
        m_pending = false;
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            if (!m_warned)
                qCInfo(lcKeepAwake) << "screen-saver service unavailable:" << reply.error().message();
            m_warned = true;
            // Give up on this request; a later setKeepAwake(true) tries again.
            if (m_wanted)
                return;
        } else {
            m_cookie = reply.value();
            if (m_cookie == 0) // a cookie of 0 cannot be released; treat as not held
                qCInfo(lcKeepAwake) << "screen-saver service returned an empty inhibit cookie";
            else
                emit inhibitedChanged(true);
        }
        // After a grant this releases the inhibit if the wish was withdrawn meanwhile. After an
        // error it is reached only with m_wanted false, so it sends nothing.
        sync();
    });
}

void KeepAwake::sendUnInhibit()
{
    QDBusMessage msg = QDBusMessage::createMethodCall(m_service, m_path, kInterface, QStringLiteral("UnInhibit"));
    msg << m_cookie;
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        QDBusPendingReply<> reply = *w;
        if (reply.isError())
            qCInfo(lcKeepAwake) << "screen-saver UnInhibit failed:" << reply.error().message();
        // The cookie is void either way: the service dropped it or never knew it.
        m_cookie = 0;
        // A slot that calls setKeepAwake(true) here can already send the next Inhibit; the sync()
        // below then stops at m_pending.
        emit inhibitedChanged(false);
        sync();
    });
}

} // namespace dev
