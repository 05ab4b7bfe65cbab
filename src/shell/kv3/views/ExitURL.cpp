/*
 * Builds the bar's buttons and title once, then creates a web view when the screen is added with
 * an address. The web view is created on the window rather than on this screen, so its place is
 * worked out in window coordinates and set again on resize. For the same reason its end is handled
 * explicitly: viewRemoved(), onBack() and the destructor all go through disposeWebView().
 */
#include "ExitURL.h"

#include "shell/kv3/overlays/ErrorPopup.h"
#include "ui/ActionBar.h"
#include "ui/SystemBrowser.h"
#include "ui/ViewNavigator.h"
#include "ui/WebView.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace kv3::views {

ExitURL::ExitURL() : ui::View(QStringLiteral("kv3.views.ExitURL"))
{
    setTitle(QString());
    setActionBarVisible(true);
    back_btn = new QPushButton(this);
    back_btn->setObjectName(QStringLiteral("back_btn"));
    back_btn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back_btn->setToolTip(QStringLiteral("Back"));
    external_btn = new QPushButton(this);
    external_btn->setObjectName(QStringLiteral("external_btn"));
    external_btn->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    external_btn->setToolTip(QStringLiteral("Open in browser"));
    lbl_Title = new QLabel(this);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    lbl_Title->setTextFormat(Qt::PlainText);
    lbl_Title->setAlignment(Qt::AlignCenter);
    lbl_Title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    back_btn->hide();
    external_btn->hide();
    lbl_Title->hide();
    setNavigationContent({back_btn});
    setTitleContent({lbl_Title});
    setActionContent({external_btn});
    connect(back_btn, &QPushButton::clicked, this, &ExitURL::onBack);
    connect(external_btn, &QPushButton::clicked, this, &ExitURL::onExternal);
}

ExitURL::~ExitURL()
{
    disposeWebView();
}

void ExitURL::viewAdded()
{
    ui::ViewNavigator *nav = navigator();
    // The navigator's top edge in the window, which viewPort() adds to the action bar's height:
    // with the navigator at 20 and a bar of 50, the view port starts at 70.
    addY = nav && nav->window() ? nav->mapTo(nav->window(), QPoint(0, 0)).y() : 0;
    if (data().isNullish())
        return;
    QString address = data().toString();
    if (!address.startsWith(QLatin1String("http"))) {
        address = QStringLiteral("http://") + address;
        // The completed address is stored back so that onExternal() opens the same one.
        setData(address);
    }
    lbl_Title->setText(address);
    QWidget *host = nav ? nav->window() : window();
    webView = ui::WebView::create(host);
    connect(webView, &ui::WebView::loadError, this, [this](const QString &message) {
        auto *popup = new kv3::overlays::ErrorPopup;
        popup->open(this);
        popup->lbl_Message->setText(message);
    });
    webView->load(QUrl(address));
    placeViewPort();
}

QRect ExitURL::viewPort() const
{
    const int barHeight = navigator() ? navigator()->actionBar()->height() : 0;
    return QRect(0, barHeight + addY, width(), height());
}

void ExitURL::placeViewPort()
{
    if (webView)
        webView->setViewport(viewPort());
}

void ExitURL::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    placeViewPort();
}

void ExitURL::viewRemoved()
{
    disposeWebView();
}

void ExitURL::disposeWebView()
{
    if (webView)
        webView->dispose();
    // Cleared so that a further call finds nothing to dispose: the destructor calls this again
    // after Back or viewRemoved() has done so.
    webView = nullptr;
}

void ExitURL::onBack()
{
    disposeWebView();
    // The navigator is kept in a local because the steps after popView() must not depend on this
    // screen still being in the stack.
    ui::ViewNavigator *nav = navigator();
    if (!nav)
        return;
    nav->popView();
    nav->pushView(nav->firstView(), nav->firstViewData());
}

void ExitURL::onExternal()
{
    if (data().isNullish() || data().toString().isEmpty())
        return; // no address: nothing to open
    ui::SystemBrowser::open(QUrl(data().toString()));
}

} // namespace kv3::views
