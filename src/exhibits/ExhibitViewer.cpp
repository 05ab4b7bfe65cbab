/*
 * Builds the bars and the page area and drives them from one PageZoom, which the buttons, the
 * slider and the pinch gesture all work on. When the view is first added it picks its store and
 * loads page 1; later pages come from the page chooser, whose callback leads back to loadPage().
 * That method asks the store for the page's file, reads the image and applies the zoom to it. The
 * chooser is a separate callout, so leaving the screen or going to full screen has to close it.
 */
#include "ExhibitViewer.h"

#include "HorizontalZoomSetting.h"
#include "PageArea.h"
#include "PageChooser.h"
#include "PageImage.h"
#include "SavedFiles.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/SpinnerList.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExhibitViewer::ExhibitViewer() : ui::View(QString::fromLatin1(kClassName))
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    verticalContent = this;
    actionBar = new QWidget(this);
    actionBar->setObjectName(QStringLiteral("actionBar"));
    auto *top = new QHBoxLayout(actionBar);
    btn_Exit = new QPushButton(QStringLiteral("Exit"), actionBar);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    lbl_Title = new QLabel(actionBar);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    // The title is read from the saved entry, so markup in it must not be rendered.
    lbl_Title->setTextFormat(Qt::PlainText);
    actionBar_tagline = new QLabel(actionBar);
    actionBar_tagline->setObjectName(QStringLiteral("actionBar_tagline"));
    top->addWidget(btn_Exit);
    top->addWidget(lbl_Title, 1);
    top->addWidget(actionBar_tagline);
    col->addWidget(actionBar);
    lbl_PageError = new QLabel(this);
    lbl_PageError->setObjectName(QStringLiteral("lbl_PageError"));
    lbl_PageError->setTextFormat(Qt::PlainText);
    lbl_PageError->setAlignment(Qt::AlignCenter);
    lbl_PageError->hide();
    col->addWidget(lbl_PageError);
    Preview_scr = new PageArea(this);
    col->addWidget(Preview_scr, 1);
    bottomBar = new QWidget(this);
    bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *bottom = new QHBoxLayout(bottomBar);
    page_btn = new QPushButton(QStringLiteral("Page 1"), bottomBar);
    page_btn->setObjectName(QStringLiteral("page_btn"));
    zoomSlider = new HorizontalZoomSetting(bottomBar);
    fullSize_btn = new QPushButton(QStringLiteral("Full Screen"), bottomBar);
    fullSize_btn->setObjectName(QStringLiteral("fullSize_btn"));
    bottom->addWidget(page_btn);
    bottom->addStretch(1);
    bottom->addWidget(zoomSlider);
    bottom->addWidget(fullSize_btn);
    col->addWidget(bottomBar);
    minimalBottomBar = new QWidget(this);
    minimalBottomBar->setObjectName(QStringLiteral("minimalBottomBar"));
    auto *minimal = new QHBoxLayout(minimalBottomBar);
    fit_btn = new QPushButton(QStringLiteral("Exit Full Screen"), minimalBottomBar);
    fit_btn->setObjectName(QStringLiteral("fit_btn"));
    minimal->addStretch(1);
    minimal->addWidget(fit_btn);
    minimalBottomBar->hide();
    col->addWidget(minimalBottomBar);

    connect(btn_Exit, &QPushButton::clicked, this, &ExhibitViewer::exit);
    connect(page_btn, &QPushButton::clicked, this, &ExhibitViewer::togglePages);
    connect(fullSize_btn, &QPushButton::clicked, this, [this] { setFullScreen(true); });
    connect(fit_btn, &QPushButton::clicked, this, [this] { setFullScreen(false); });
    connect(Preview_scr, &PageArea::pinched, this, &ExhibitViewer::pinch);
    connect(zoomSlider, &HorizontalZoomSetting::zoomChanged, this, &ExhibitViewer::zoomTo);
    connect(zoomSlider, &HorizontalZoomSetting::fitToArea, this, &ExhibitViewer::fit);
}

ExhibitViewer::~ExhibitViewer() = default;

void ExhibitViewer::viewAdded()
{
    // Being added again must not reset the viewer: the store and the page shown are kept.
    if (m_opened)
        return;
    m_opened = true;
    if (auto *a = meetingApp_Tellarion_Android::instance())
        sf_LoadFile = SavedFiles::forApplication(*a);
    // Without an application instance, or a store from it, the viewer makes its own, so that
    // sf_LoadFile is set before it is used below.
    if (!sf_LoadFile)
        sf_LoadFile = std::make_shared<SavedFiles>();
    lbl_Title->setText(sf_LoadFile->getFileMeta(savedId()).get(u"title").toString());
    loadPage(1);
}

void ExhibitViewer::viewRemoved()
{
    closePages();
}

int ExhibitViewer::pageCount() const
{
    return sf_LoadFile ? int(sf_LoadFile->getFileMeta(savedId()).get(u"pages").toDouble()) : 0;
}

void ExhibitViewer::loadPage(int page)
{
    if (!sf_LoadFile)
        return;
    // Only the lower end is bounded, 0 becoming 1. A page past the last one goes on to the store,
    // and an empty path from there ends the load.
    i_CurrentPage = qMax(1, page);
    b_ShowPages = pageCount() > 1;
    page_btn->setVisible(b_ShowPages);
    page_btn->setText(QStringLiteral("Page %1").arg(i_CurrentPage));
    // The old image and error go before the checks below, so that an early return leaves an empty
    // area and not the previous page under the new page number.
    Preview_scr->clear();
    lbl_PageError->hide();
    const QString relative = sf_LoadFile->readFilePath(savedId(), i_CurrentPage);
    if (relative.isEmpty())
        return;
    // The store gives a path relative to its storage, which has to be resolved before the file can
    // be read.
    const auto resolved = sf_LoadFile->storage().resolve(relative);
    if (!resolved.ok())
        return;
    const QString path = *resolved;
    QString error;
    const QImage image = PageImage::read(path, &error);
    if (image.isNull()) {
        lbl_PageError->setText(error);
        lbl_PageError->show();
        return;
    }
    zoom.pageReady();
    Preview_scr->setImage(image);
    // Comes last, so that the zoom is applied to the new image and the slider shows the resulting
    // percent.
    applyZoom();
}

void ExhibitViewer::applyZoom()
{
    Preview_scr->apply(zoom);
    zoomSlider->setSelectedZoom(zoom.percent());
}

void ExhibitViewer::closePages()
{
    PageChooser::close(co_Pages);
    // co_Pages is a QPointer and clears itself when the callout is deleted; sp_Pages is a plain
    // pointer and would be left dangling.
    sp_Pages = nullptr;
}

void ExhibitViewer::togglePages()
{
    // The page button works as a switch: a press while the chooser exists closes it.
    if (co_Pages) {
        closePages();
        return;
    }
    co_Pages = PageChooser::open(page_btn, pageCount(), i_CurrentPage, this, [this](int page) { loadPage(page); });
    sp_Pages = PageChooser::spinnerOf(co_Pages);
    // The chooser can also close without closePages(), and the spinner pointer has to be cleared
    // then too.
    connect(co_Pages, &ui::Popup::closed, this, [this] { sp_Pages = nullptr; });
}

void ExhibitViewer::pinch(double factor)
{
    // The slider follows only when the page area reports that the pinch was taken.
    if (Preview_scr->pinch(zoom, factor))
        zoomSlider->setSelectedZoom(zoom.percent());
}

void ExhibitViewer::zoomTo(int percent)
{
    // The slider's own zoomChanged leads here, so its position is not set again.
    Preview_scr->zoomTo(zoom, percent);
}

void ExhibitViewer::fit()
{
    zoom.fit();
    applyZoom();
}

void ExhibitViewer::setFullScreen(bool on)
{
    b_fullScreen = on;
    // The chooser is opened from page_btn, which disappears with the bottom bar.
    if (on)
        closePages();
    actionBar->setVisible(!on);
    bottomBar->setVisible(!on);
    minimalBottomBar->setVisible(on);
}

void ExhibitViewer::exit()
{
    closePages();
    // Pops only while this view is on top; otherwise a repeated Exit would take another screen off
    // the navigator.
    if (navigator() && navigator()->activeView() == this)
        navigator()->popView();
}
