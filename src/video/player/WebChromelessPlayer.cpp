/*
 * Drives a player page inside a web view by scripts in both directions. Commands go out as JSON,
 * and a timer started by the first finished load fetches the page's record, from which take()
 * refreshes the cached time, volume and mute state and emits the player signals. The getters
 * therefore answer at once from the last record, not from the page. Commands do nothing until
 * load() has made the view.
 */
#include "WebChromelessPlayer.h"

#include "ui/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

WebChromelessPlayer::WebChromelessPlayer(QWidget *container) : ChromelessPlayer(container), m_container(container) {}

WebChromelessPlayer::~WebChromelessPlayer()
{
    m_poll.stop();
    if (m_view)
        m_view->dispose();
}

void WebChromelessPlayer::load(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Deferred, so that loadFailed does not arrive inside the caller's own load() call.
        clk::Clock::instance().defer([this] { emit loadFailed(tr("The video service's player loads over https only.")); }, this);
        return;
    }
    m_view = ui::WebView::create(m_container);
    m_view->setViewport(QRect(QPoint(0, 0), m_container ? m_container->size() : QSize(480, 360)));
    connect(m_view, &ui::WebView::loadError, this, &ChromelessPlayer::loadFailed);
    connect(m_view, &ui::WebView::loadFinished, this, [this](const QUrl &) {
        // A later loadFinished must not announce again or restart the polling.
        if (m_initialized)
            return;
        m_initialized = true;
        // Comes before the first poll: the receiver connects to onReady and the other signals in
        // its handler, and an event taken earlier would be lost to it.
        emit initialized();
        m_poll = clk::Clock::instance().repeating(kPollMs, [this] { poll(); }, this);
        poll();
    });
    m_view->load(url);
}

QWidget *WebChromelessPlayer::widget() const
{
    return m_view ? m_view->widget() : nullptr;
}

void WebChromelessPlayer::command(const QString &name, const QJsonArray &args)
{
    if (!m_view)
        return;
    // Only data crosses: the name and arguments as JSON text.
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray{name, args}).toJson(QJsonDocument::Compact));
    // The array becomes the argument list: seekTo(12.5, true) calls command("seekTo", [12.5,
    // true]). On a page without tellPlayer the script does nothing.
    m_view->runScript(QStringLiteral("window.tellPlayer && window.tellPlayer.command.apply(null, %1);").arg(json));
}

void WebChromelessPlayer::command(const QString &name)
{
    command(name, QJsonArray{});
}

void WebChromelessPlayer::setSize(int width, int height)
{
    m_rect.setSize(QSize(width, height));
    if (m_view)
        m_view->setViewport(m_rect);
    command(QStringLiteral("setSize"), {width, height});
}

// Keeps the stored size, which is empty until setSize() is called, so the size has to be set
// first.
void WebChromelessPlayer::move(int x, int y)
{
    m_rect.moveTo(x, y);
    if (m_view)
        m_view->setViewport(m_rect);
}

void WebChromelessPlayer::loadVideoById(const QString &id)
{
    command(QStringLiteral("loadVideoById"), {id});
}

void WebChromelessPlayer::seekTo(double seconds, bool allowSeekAhead)
{
    command(QStringLiteral("seekTo"), {seconds, allowSeekAhead});
}

void WebChromelessPlayer::setVolume(double volume)
{
    command(QStringLiteral("setVolume"), {volume});
}

void WebChromelessPlayer::setPlaybackQuality(const QString &quality)
{
    command(QStringLiteral("setPlaybackQuality"), {quality});
}

void WebChromelessPlayer::destroy()
{
    // Sent while the view still exists; the view itself is disposed of only in the destructor.
    command(QStringLiteral("destroy"));
    m_poll.stop();
}

void WebChromelessPlayer::poll()
{
    if (!m_view)
        return;
    // The answer may come after this object is deleted; the guarded pointer then drops it.
    QPointer<WebChromelessPlayer> self(this);
    m_view->runScript(QStringLiteral("window.tellPlayer ? window.tellPlayer.take() : ''"), [self](const QString &json) {
        if (self)
            self->take(json);
    });
}

void WebChromelessPlayer::take(const QString &json)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    // The page without tellPlayer answers '', which parses to an empty object and ends here.
    if (o.isEmpty())
        return;
    // Read before the events are emitted, so a handler that asks for the time gets the one from
    // the same record. A missing or mistyped field keeps its previous value.
    m_time = o.value(QLatin1String("time")).toDouble(m_time);
    m_volume = o.value(QLatin1String("volume")).toDouble(m_volume);
    m_muted = o.value(QLatin1String("muted")).toBool(m_muted);
    for (const QJsonValue &v : o.value(QLatin1String("events")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value(QLatin1String("name")).toString();
        const QJsonValue data = e.value(QLatin1String("data"));
        // A number becomes text, 2 giving "2"; a value neither number nor string gives empty text.
        // For state changes, data that is no integer becomes -99, a code YouTubePlayerAndroid
        // ignores.
        const QString text = data.isDouble() ? QString::number(data.toDouble()) : data.toString();
        if (name == QLatin1String("onReady"))
            emit onReady(text);
        else if (name == QLatin1String("onError"))
            emit onError(text);
        else if (name == QLatin1String("onStateChange"))
            emit onStateChange(data.toInt(-99));
        else if (name == QLatin1String("onPlaybackQualityChange"))
            emit onPlaybackQualityChange(text);
    }
}
