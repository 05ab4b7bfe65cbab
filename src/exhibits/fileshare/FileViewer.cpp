/*
 * Shows one address in a web view laid over the application's window, or a message when the
 * address is not allowed. The web view is created on the window rather than inside this screen, so
 * it has to be positioned by hand and disposed of explicitly. Removal, "Close" and the destructor
 * all go through disposeView(), which does nothing the second time.
 */
#include "FileViewer.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ActionBar.h"
#include "ui/MainWindow.h"
#include "ui/SystemBrowser.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace exhibits {

FileViewer::FileViewer() : MeetingView(QString::fromLatin1(kClassName))
{
    auto *col = new QVBoxLayout(content);
    lbl_Message = new QLabel(content);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setTextFormat(Qt::PlainText);
    lbl_Message->setAlignment(Qt::AlignCenter);
    lbl_Message->setWordWrap(true);
    lbl_Message->hide();
    col->addWidget(lbl_Message);
}

FileViewer::~FileViewer()
{
    disposeView();
}

void FileViewer::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    // Without a record there is no address: neither the button text nor the web view is set up.
    if (!data().isRecord())
        return;
    setNavigationString(QStringLiteral("Close"));
    const QUrl location(data().get(u"location").toString(), QUrl::StrictMode);
    // The check comes before the web view is created, so a refused address is never loaded.
    if (!ui::SystemBrowser::isAllowed(location)) {
        lbl_Message->setText(QString::fromLatin1(kRefused));
        lbl_Message->show();
        return;
    }
    auto *a = meetingApp_Tellarion_Android::instance();
    QWidget *host = a && a->window() ? static_cast<QWidget *>(a->window()) : window();
    m_webView = ui::WebView::create(host);
    // Placed before it is shown, so that it does not first appear elsewhere in the window.
    place();
    if (QWidget *w = m_webView->widget())
        w->show();
    m_webView->load(location);
}

void FileViewer::onMeetingViewRemove()
{
    // Only the screen's own removal disposes the view, not that of a panel inside it.
    disposeView();
    MeetingView::onMeetingViewRemove();
}

void FileViewer::toggleNavigation()
{
    disposeView();
    if (navigator() && navigator()->activeView() == this)
        navigator()->popView();
}

void FileViewer::resizeEvent(QResizeEvent *e)
{
    MeetingView::resizeEvent(e);
    place();
}

void FileViewer::place()
{
    // Resize events can arrive before the web view exists or after it was disposed of.
    if (!m_webView)
        return;
    auto *a = meetingApp_Tellarion_Android::instance();
    const int bar = a && a->navigator() && a->navigator()->actionBar() ? a->navigator()->actionBar()->height() : 0;
    // The rectangle starts below the action bar: with a bar of 56 and a screen of 400 by 600 it
    // covers y from 56 to 656.
    m_webView->setViewport(QRect(0, bar, width(), height()));
}

void FileViewer::disposeView()
{
    if (!m_webView)
        return;
    m_webView->dispose();
    m_webView = nullptr;
}

} // namespace exhibits
