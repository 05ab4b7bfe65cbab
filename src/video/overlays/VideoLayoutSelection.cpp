/*
 * Lists the layouts that the account setting allows and passes the chosen one to the endpoint. The
 * first show fills the list, marks the current layout and only then starts listening for row
 * changes. A choice closes the pop-over that holds the picker, as do the Close button and a return
 * to the application without a connection.
 */
#include "VideoLayoutSelection.h"

#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "video/VideoLayoutManagerMobile.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv3::overlays {

VideoLayoutSelection::VideoLayoutSelection(FMSEndpoint *endpoint, QWidget *parent)
    : QWidget(parent), m_endpoint(endpoint)
{
    setObjectName(QStringLiteral("VideoLayoutSelection"));
    setFixedSize(500, 500);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(30, 30, 30, 30);
    col->setSpacing(30);
    li_Layouts = new QListWidget(this);
    li_Layouts->setObjectName(QStringLiteral("li_Layouts"));
    li_Layouts->setSelectionMode(QAbstractItemView::SingleSelection);
    li_Layouts->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px 6px; }"));
    btn_Close = new QPushButton(tr("Close"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    col->addWidget(li_Layouts, 1, Qt::AlignHCenter);
    col->addWidget(btn_Close, 0, Qt::AlignHCenter);
    li_Layouts->setMinimumWidth(300);
    connect(btn_Close, &QPushButton::clicked, this, &VideoLayoutSelection::closeSelection);
    // Coming back to the foreground is the moment to find out that the connection was lost
    // meanwhile; a hidden picker ignores it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            onViewActivate();
    });
}

// Keeps the order of the setting, not that of the known styles, and drops pieces that name no
// known style.
QStringList VideoLayoutSelection::offeredLayouts(const QString &setting)
{
    // Exact names, case and blanks included; a repeat is offered again.
    QStringList out;
    const QStringList &styles = VideoLayoutManagerMobile::layoutStyles();
    for (const QString &piece : setting.split(QLatin1Char(','))) {
        if (styles.contains(piece))
            out << piece;
    }
    return out;
}

FMSEndpoint *VideoLayoutSelection::endpoint() const
{
    // The endpoint given at construction wins; if there was none or it has been destroyed, the
    // app's present one is used.
    if (m_endpoint)
        return m_endpoint;
    meetingApp_Tellarion_Android *app = meetingApp_Tellarion_Android::instance();
    return app ? app->o_MediaServer : nullptr;
}

void VideoLayoutSelection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!inited)
        onViewAdd();
}

void VideoLayoutSelection::onViewAdd()
{
    // A second run would add the rows again and connect the list twice.
    inited = true;
    meetingApp_Tellarion_Android *app = meetingApp_Tellarion_Android::instance();
    const QString setting = app ? app->o_accountSettings[u"Acc_VidLayoutOptions"].toString() : QString();
    m_layouts = offeredLayouts(setting);
    li_Layouts->addItems(m_layouts);
    // The current layout, if offered, is selected before the picker listens:
    // that is no choice.
    if (FMSEndpoint *ep = endpoint()) {
        // The first match is taken if a layout is listed twice; -1 means it is not offered, and no
        // row is selected here.
        const qsizetype row = m_layouts.indexOf(ep->videoLayout());
        if (row >= 0)
            li_Layouts->setCurrentRow(int(row));
    }
    connect(li_Layouts, &QListWidget::currentRowChanged, this, &VideoLayoutSelection::onListChange);
}

void VideoLayoutSelection::onListChange(int row)
{
    // The list reports row -1 when it has no current row.
    if (row < 0 || row >= m_layouts.size())
        return;
    // Setting the layout runs code outside this class that could delete the picker; the guarded
    // pointer then turns null and the close is skipped.
    QPointer<VideoLayoutSelection> self(this);
    if (FMSEndpoint *ep = endpoint())
        ep->setVideoLayout(m_layouts.at(row));
    if (self)
        closeSelection();
}

void VideoLayoutSelection::onViewActivate()
{
    FMSEndpoint *ep = endpoint();
    if (!ep || !ep->connected())
        closeSelection();
}

void VideoLayoutSelection::closeSelection()
{
    // Closes the holder, not this widget, so without a caller set or with one already closed
    // nothing happens.
    if (m_caller && m_caller->isOpen())
        m_caller->close(false);
}

} // namespace kv3::overlays
