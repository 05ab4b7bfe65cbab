/*
 * Keeps one hidden label per skin piece and shows it once its picture has arrived. setSource()
 * starts a fetch and records it in m_fetches; finished() accepts only the fetch still recorded
 * there, decodes the body, shows or hides the label and emits pieceFinished(). place() positions
 * the labels after a picture arrives and after a resize. An event filter on the parent passes its
 * size on to this widget.
 */
#include "MeetingBackground.h"

#include "remoting/HttpGet.h"
#include "ui/PeerPicture.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

const QStringList &MeetingBackground::pieceNames()
{
    static const QStringList names{QStringLiteral("appBackground"), QStringLiteral("appBottomRight"),
                                   QStringLiteral("appTopRight"),   QStringLiteral("appBottomLeft"),
                                   QStringLiteral("appTopLeft"),    QStringLiteral("appCenter")};
    return names;
}

QString MeetingBackground::viewName(const QString &pieceName)
{
    static const QHash<QString, QString> views{
        {QStringLiteral("appBackground"), QStringLiteral("bg_sl")}, {QStringLiteral("appBottomRight"), QStringLiteral("br_sl")},
        {QStringLiteral("appTopRight"), QStringLiteral("tr_sl")},   {QStringLiteral("appBottomLeft"), QStringLiteral("bl_sl")},
        {QStringLiteral("appTopLeft"), QStringLiteral("tl_sl")},    {QStringLiteral("appCenter"), QStringLiteral("c_sl")}};
    return views.value(pieceName);
}

MeetingBackground::MeetingBackground(QWidget *parent) : QWidget(parent)
{
    // The widget covers its whole parent, so without this it would take the clicks meant for what
    // lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const QString &name : pieceNames()) {
        auto *view = new QLabel(this); // later pieces stack above earlier ones
        view->setObjectName(viewName(name));
        // Only the background piece stretches its picture; the others keep the picture's own size,
        // which place() gives them.
        view->setScaledContents(name == QLatin1String("appBackground"));
        view->hide();
        m_views.insert(name, view);
    }
    fillParent();
}

bool MeetingBackground::event(QEvent *event)
{
    // At ParentAboutToChange parentWidget() still returns the old parent, so this is the last
    // chance to take the filter off it. By ParentChange it returns the new one.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange)
        fillParent();
    return QWidget::event(event);
}

// Safe to repeat for the same parent, as Qt keeps a filter object installed once. place() is
// called directly because setting an unchanged geometry brings no resize event.
void MeetingBackground::fillParent()
{
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        place();
    }
}

// An unknown piece name is ignored without a signal. An address that is not http(s) is still
// remembered for source(), but pieceFinished() is emitted before this returns, so only listeners
// already connected hear it.
void MeetingBackground::setSource(const QString &pieceName, const QString &address)
{
    QLabel *view = m_views.value(pieceName);
    if (!view)
        return;
    if (remoting::HttpGet *old = m_fetches.take(pieceName))
        old->deleteLater(); // drops its connection; it emits nothing more
    m_sources.insert(pieceName, address);
    view->hide();
    const QUrl url(address);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        emit pieceFinished(pieceName, false);
        return;
    }
    auto *fetch = new remoting::HttpGet(this); // answers for a replaced background die with it
    m_fetches.insert(pieceName, fetch);
    connect(fetch, &remoting::HttpGet::finished, this, [this, pieceName, fetch] { finished(pieceName, fetch); });
    remoting::HttpGet::Limits limits;
    limits.maxBodyBytes = kMaxPieceBytes;
    limits.timeoutMs = kPieceTimeoutMs;
    fetch->start(url, limits);
}

void MeetingBackground::finished(const QString &pieceName, remoting::HttpGet *fetch)
{
    // Deleted later because this runs inside the fetch's own signal.
    fetch->deleteLater();
    if (m_fetches.value(pieceName) != fetch)
        return; // replaced by a newer source
    // Removed before the signal below, so pending() no longer counts this piece when listeners
    // run.
    m_fetches.remove(pieceName);
    QImage image;
    QString why = fetch->error();
    if (fetch->ok()) {
        // No piece is shown larger than the screen; anything that is not a
        // PNG or JPEG picture (movie files among them) stays hidden.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a screen, 1920 x 1080 is the size limit.
        image = ui::PeerPicture::read(fetch->body(), screen ? screen->size() : QSize(1920, 1080), &why);
    }
    if (image.isNull())
        qInfo("skin piece %s: %s", qPrintable(pieceName), qPrintable(why));
    QLabel *view = m_views.value(pieceName);
    const bool shown = !image.isNull();
    if (shown)
        view->setPixmap(QPixmap::fromImage(image));
    view->setVisible(shown);
    place();
    emit pieceFinished(pieceName, shown);
}

bool MeetingBackground::eventFilter(QObject *watched, QEvent *event)
{
    // setGeometry() leads to resizeEvent(), which places the pieces again.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MeetingBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Each piece starts at the origin with its picture's size and is then moved to its edge. In an 800
// x 600 area a 100 x 50 top-right piece gets its right edge at 799 and so its left at 700. The
// top-left piece needs no move.
void MeetingBackground::place()
{
    const QRect area = rect();
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        QLabel *view = it.value();
        const QSize size = view->pixmap().isNull() ? QSize() : view->pixmap().size();
        const QString &name = it.key();
        QRect r(QPoint(0, 0), size);
        if (name == QLatin1String("appBackground"))
            r = area;
        else if (name == QLatin1String("appTopRight"))
            r.moveTopRight(area.topRight());
        else if (name == QLatin1String("appBottomLeft"))
            r.moveBottomLeft(area.bottomLeft());
        else if (name == QLatin1String("appBottomRight"))
            r.moveBottomRight(area.bottomRight());
        else if (name == QLatin1String("appCenter"))
            r.moveCenter(area.center());
        view->setGeometry(r);
    }
}
