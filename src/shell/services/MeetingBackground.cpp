#include "MeetingBackground.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>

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

MeetingBackground::MeetingBackground(QNetworkAccessManager *network, QWidget *parent)
    : QWidget(parent), m_network(network)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const QString &name : pieceNames()) {
        auto *view = new QLabel(this); // later pieces stack above earlier ones
        view->setObjectName(viewName(name));
        view->setScaledContents(name == QLatin1String("appBackground"));
        view->hide();
        m_views.insert(name, view);
    }
    fillParent();
}

bool MeetingBackground::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange)
        fillParent();
    return QWidget::event(event);
}

void MeetingBackground::fillParent()
{
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        place();
    }
}

void MeetingBackground::setSource(const QString &pieceName, const QString &address)
{
    QLabel *view = m_views.value(pieceName);
    if (!view)
        return;
    if (QNetworkReply *old = m_replies.take(pieceName))
        old->abort();
    m_sources.insert(pieceName, address);
    view->hide();
    const QUrl url(address);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        emit pieceFinished(pieceName, false);
        return;
    }
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    reply->setParent(this); // answers for a replaced background die with it
    m_replies.insert(pieceName, reply);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxPieceBytes || total > kMaxPieceBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, pieceName, reply] { finished(pieceName, reply); });
}

void MeetingBackground::finished(const QString &pieceName, QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_replies.value(pieceName) != reply)
        return; // replaced by a newer source
    m_replies.remove(pieceName);
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // Only PNG and JPEG pictures are decoded; any other content (movie
        // files among them) stays hidden.
        const QByteArray body = reply->readAll();
        if (body.startsWith("\x89PNG\r\n\x1a\n"))
            image = QImage::fromData(body, "PNG");
        else if (body.startsWith("\xFF\xD8\xFF"))
            image = QImage::fromData(body, "JPEG");
    }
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
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MeetingBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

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
