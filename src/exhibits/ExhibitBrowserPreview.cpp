// The exhibit browser's preview side: the page image of the record chosen,
// the page chooser, fit, full size, pinch and the zoom widget, full screen,
// and saving the exhibit through the saved-exhibit store.
#include "ExhibitBrowser.h"

#include "ExhibitRecord.h"
#include "FileStorageAddresses.h"
#include "HorizontalZoomSetting.h"
#include "PageArea.h"
#include "PageChooser.h"
#include "PageImage.h"
#include "PageImageCache.h"
#include "SavedFiles.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/BusyIndicator.h"
#include "ui/Callout.h"
#include "ui/SpinnerList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Shows one exhibit record page by page and saves it through the store. openSelected copies the
// chosen row into o_previewExhibit, and buildSource turns that record and i_CurrentPage into an
// address whose image arrives later in imageReady. Zoom changes go through the shared zoom object,
// which the page area and the slider both follow. A save puts the exhibit's id in m_saving, queues
// its files, and is finished by the store's events, while a timer only updates the progress text.
// buildPreview must run before the other methods, as they use its widgets without checking them.
void ExhibitBrowser::buildPreview()
{
    Preview_vg = new QWidget(this);
    Preview_vg->setObjectName(QStringLiteral("Preview_vg"));
    auto *col = new QVBoxLayout(Preview_vg);
    grd_PreviewOne = new QWidget(Preview_vg);
    grd_PreviewOne->setObjectName(QStringLiteral("grd_PreviewOne"));
    grd_PreviewOne->setAutoFillBackground(true);
    // Both names refer to the same widget, so hiding or restyling one affects the other.
    grd_PreviewTwo = grd_PreviewOne;
    auto *bar = new QHBoxLayout(grd_PreviewOne);
    auto make = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, grd_PreviewOne);
        b->setObjectName(name);
        return b;
    };
    back_btn = make(QStringLiteral("back_btn"), QStringLiteral("Back"));
    FileName_lbl = new QLabel(grd_PreviewOne);
    FileName_lbl->setObjectName(QStringLiteral("FileName_lbl"));
    FileName_lbl->setTextFormat(Qt::PlainText);
    page_btn = make(QStringLiteral("page_btn"), QStringLiteral("Page 1"));
    startExhibit_btn = make(QStringLiteral("startExhibit_btn"), QStringLiteral("Start Exhibit"));
    connect(startExhibit_btn, &QPushButton::clicked, this, &ExhibitBrowser::toggleStartForm);
    save2_btn = make(QStringLiteral("save2_btn"), QStringLiteral("Save"));
    lbl_Save = new QLabel(grd_PreviewOne);
    lbl_Save->setObjectName(QStringLiteral("lbl_Save"));
    bi_Save = new ui::BusyIndicator(grd_PreviewOne);
    bi_Save->hide();
    fullSize_btn = make(QStringLiteral("fullSize_btn"), QStringLiteral("Full Screen"));
    fit_btn = make(QStringLiteral("fit_btn"), QStringLiteral("Exit Full Screen"));
    zoomSlider = new HorizontalZoomSetting(grd_PreviewOne);
    for (QWidget *w : {static_cast<QWidget *>(back_btn), static_cast<QWidget *>(FileName_lbl), static_cast<QWidget *>(page_btn),
                       static_cast<QWidget *>(startExhibit_btn), static_cast<QWidget *>(save2_btn),
                       static_cast<QWidget *>(lbl_Save), static_cast<QWidget *>(bi_Save), static_cast<QWidget *>(zoomSlider),
                       static_cast<QWidget *>(fullSize_btn), static_cast<QWidget *>(fit_btn)})
        bar->addWidget(w);
    // Index 2 puts the stretch after the back button and the file name, which pushes the remaining
    // controls to the right edge.
    bar->insertStretch(2, 1);
    col->addWidget(grd_PreviewOne);
    loadPage_bi = new ui::BusyIndicator(Preview_vg);
    col->addWidget(loadPage_bi, 0, Qt::AlignHCenter);
    lbl_PageError = new QLabel(Preview_vg);
    lbl_PageError->setObjectName(QStringLiteral("lbl_PageError"));
    lbl_PageError->setTextFormat(Qt::PlainText);
    lbl_PageError->setAlignment(Qt::AlignCenter);
    lbl_PageError->hide();
    col->addWidget(lbl_PageError);
    Preview_scr = new PageArea(Preview_vg);
    col->addWidget(Preview_scr, 1);
    layout()->addWidget(Preview_vg);
    fit_btn->hide();

    connect(back_btn, &QPushButton::clicked, this, &ExhibitBrowser::backToList);
    connect(page_btn, &QPushButton::clicked, this, &ExhibitBrowser::togglePageChooser);
    connect(save2_btn, &QPushButton::clicked, this, &ExhibitBrowser::save);
    connect(fullSize_btn, &QPushButton::clicked, this, &ExhibitBrowser::enterFullScreen);
    connect(fit_btn, &QPushButton::clicked, this, &ExhibitBrowser::leaveFullScreen);
    connect(Preview_scr, &PageArea::pinched, this, &ExhibitBrowser::pinch);
    connect(zoomSlider, &HorizontalZoomSetting::zoomChanged, this, &ExhibitBrowser::zoomTo);
    connect(zoomSlider, &HorizontalZoomSetting::fitToArea, this, &ExhibitBrowser::fitToScreen);
}

void ExhibitBrowser::closeChildren()
{
    PageChooser::close(co_Views);
    PageChooser::close(co_Pages);
    sp_Pages = nullptr;
}

void ExhibitBrowser::backToList()
{
    closeChildren();
    Files_vg->show();
    Preview_vg->hide();
    // Without a record, showPage, save and pollSave do nothing. s_LastID and the page image are
    // kept, so opening the same exhibit again shows it without a new load.
    o_previewExhibit.reset();
}

void ExhibitBrowser::ensureStore()
{
    // The listeners are added once per browser; a second registration would handle each store
    // event twice.
    if (m_storeHeard)
        return;
    m_storeHeard = true;
    if (auto *a = meetingApp_Tellarion_Android::instance())
        m_store = SavedFiles::forApplication(*a);
    // With no application store to share, the browser makes one of its own, so m_store is set for
    // the callers below.
    if (!m_store)
        m_store = std::make_shared<SavedFiles>();
    m_store->addEventListener(SavedFiles::FILE_DOWNLOADED, this, [this](const SavedFilesEvent &e) { fileDownloaded(e.data); });
    m_store->addEventListener(SavedFiles::CANCEL_STORE, this, [this](const SavedFilesEvent &) { storeCancelled(); });
}

void ExhibitBrowser::openSelected()
{
    const int row = Files_li->currentRow();
    if (row < 0 || row >= shownList().rowCount())
        return;
    closeChildren();
    ensureStore();
    o_previewExhibit = shownList().row(row);
    const amf::Value &r = *o_previewExhibit;
    const QString id = ExhibitRecord::fileId(r);
    // Save is offered only if the declared size fits, a file slot is left and no save of this
    // exhibit is under way. A declared size of 900 with 800 available hides the button; 900 with
    // 900 shows it.
    save2_btn->setVisible(m_store->spaceAvailable() >= ExhibitRecord::declaredSize(r) && m_store->fileSlotsRemaining() >= 1
                          && !m_saving.contains(id));
    updateStartButton();
    // Only a different exhibit resets the saved state, goes back to page 1 and loads an image.
    // Reopening the same one keeps its page and its "already saved" mark.
    if (id != s_LastID) {
        s_SavedID.reset();
        i_CurrentPage = 1;
        buildSource();
        s_LastID = id;
    }
    Files_vg->hide();
    Preview_vg->show();
    // The label returns while this exhibit's save is under way or after it has succeeded.
    lbl_Save->setVisible(m_saving.contains(id) || (s_SavedID && *s_SavedID != SavedFiles::ERROR_ID));
}

void ExhibitBrowser::buildSource()
{
    b_setSourceOnSync = false;
    loadPage_bi->show();
    lbl_PageError->hide();
    Preview_scr->clear();
    if (!o_previewExhibit)
        return;
    amf::Value &r = *o_previewExhibit;
    // A page count that is present but zero means there is no page to fetch yet, so the split is
    // watched with the busy sign still showing. A record without the field goes on and loads its
    // image.
    if (!r.get(ExhibitRecord::XF_Pages).isUndefined() && ExhibitRecord::pageCount(r) == 0) {
        watchSplit();
        return;
    }
    FileName_lbl->setText(ExhibitRecord::fileName(r));
    const int pages = ExhibitRecord::pages(r);
    b_ShowPages = pages > 1;
    page_btn->setVisible(b_ShowPages);
    page_btn->setText(QStringLiteral("Page %1").arg(i_CurrentPage));
    const QString address = routed(addresses().preview(r, i_CurrentPage));
    QPointer<ExhibitBrowser> self(this);
    cache->load(address, [self](const QImage &image, const QString &error) {
        // The image may arrive after the browser is gone, so the guard must come before any member
        // is touched.
        if (!self)
            return;
        if (image.isNull()) {
            // The loading state stays; a refused image says why.
            if (error == PageImage::NOT_AN_IMAGE || error == PageImage::TOO_LARGE) {
                self->lbl_PageError->setText(error);
                self->lbl_PageError->show();
            }
            return;
        }
        self->imageReady(image);
    });
}

void ExhibitBrowser::imageReady(const QImage &image)
{
    // The zoom learns of the new page before applyZoom uses it, and the busy sign goes only once
    // the image is in place.
    zoom.pageReady();
    Preview_scr->setImage(image);
    applyZoom();
    loadPage_bi->hide();
}

void ExhibitBrowser::applyZoom()
{
    Preview_scr->apply(zoom);
    zoomSlider->setSelectedZoom(zoom.percent());
}

void ExhibitBrowser::showPage(int page)
{
    if (!o_previewExhibit)
        return;
    // Clamps the page to the record: of 12 pages, 15 becomes 12 and 0 becomes 1. The inner qMax
    // keeps the upper bound at 1 when the count is 0, since qBound needs its bounds in order.
    i_CurrentPage = qBound(1, page, qMax(1, ExhibitRecord::pageCount(*o_previewExhibit)));
    buildSource();
}

void ExhibitBrowser::togglePageChooser()
{
    if (co_Pages) {
        PageChooser::close(co_Pages);
        sp_Pages = nullptr;
        return;
    }
    if (!o_previewExhibit)
        return;
    co_Pages = PageChooser::open(page_btn, ExhibitRecord::pageCount(*o_previewExhibit), i_CurrentPage, this,
                                 [this](int page) { showPage(page); });
    sp_Pages = PageChooser::spinnerOf(co_Pages);
    // The chooser can also close without passing through this method, and sp_Pages would then
    // point into a closed callout.
    connect(co_Pages, &ui::Popup::closed, this, [this] { sp_Pages = nullptr; });
}

void ExhibitBrowser::fitToScreen()
{
    zoom.fit();
    applyZoom();
}

void ExhibitBrowser::fullSize()
{
    zoom.naturalSize();
    applyZoom();
}

void ExhibitBrowser::pinch(double factor)
{
    // The slider follows only when the page area reports that the pinch was taken up.
    if (Preview_scr->pinch(zoom, factor))
        zoomSlider->setSelectedZoom(zoom.percent());
}

void ExhibitBrowser::zoomTo(int percent)
{
    // The slider is not set here, because the new percentage came from it.
    Preview_scr->zoomTo(zoom, percent);
}

void ExhibitBrowser::enterFullScreen()
{
    dispatchEvent(ExhibitBrowserEvent(FULL_SCREEN));
    b_fullScreen = true;
    fullSize_btn->hide();
    fit_btn->show();
    // The chooser is known to be open here, so the toggle closes it.
    if (co_Pages)
        togglePageChooser();
}

void ExhibitBrowser::leaveFullScreen()
{
    dispatchEvent(ExhibitBrowserEvent(NORMAL_SCREEN));
    b_fullScreen = false;
    fit_btn->hide();
    fullSize_btn->show();
}

void ExhibitBrowser::save()
{
    // s_SavedID is set once a save succeeds, so the same exhibit is not saved again until another
    // one has been opened.
    if (s_SavedID || !o_previewExhibit)
        return;
    ensureStore();
    amf::Value r = *o_previewExhibit;
    const QString id = ExhibitRecord::fileId(r);
    if (m_saving.contains(id))
        return; // a save of this exhibit is queued or running
    m_store->cleanupFailedDownloads(r.get(ExhibitRecord::XF_ID));
    const int pages = ExhibitRecord::pages(r);
    save2_btn->hide();
    lbl_Save->setText(QStringLiteral("Downloading 1 of %1").arg(pages));
    lbl_Save->show();
    bi_Save->show();
    // Marked before queueing, so that a cancel announced by the store during addToQueue also
    // clears this id through storeCancelled.
    m_saving.insert(id);
    const FileStorageAddresses where = addresses();
    bool queued = true;
    // A PDF is queued as a whole under page 0, ahead of its page images. A PDF of 3 pages makes
    // four entries, 0 to 3; another file of 3 pages makes three.
    if (ExhibitRecord::isPdf(ExhibitRecord::fileName(r)))
        queued = m_store->addToQueue(amf::Value::record({{"s_URL", routed(where.download(r))},
                                                         {"s_UniqueName", ExhibitRecord::pageFileName(r, 0)},
                                                         {"i_Page", 0},
                                                         {"meta", r}}));
    // The loop stops at the first entry the store refuses.
    for (int n = 1; queued && n <= pages; ++n)
        queued = m_store->addToQueue(amf::Value::record({{"s_URL", routed(where.preview(r, n))},
                                                         {"s_UniqueName", ExhibitRecord::pageFileName(r, n)},
                                                         {"i_Page", n},
                                                         {"meta", r}}));
    if (!queued)
        return; // the store said why and announced "cancelStore2"
    m_store->beginDownload();
    m_savePoll.stop();
    m_savePoll = clk::Clock::instance().repeating(kSavePollMs, [this] { pollSave(); }, this);
}

// Refreshes the progress text by asking the store about each page address. It returns early, with
// the timer still running, when the list is showing or the previewed exhibit has no save under
// way, so the text resumes once that exhibit is opened again.
void ExhibitBrowser::pollSave()
{
    if (!o_previewExhibit || !m_store)
        return;
    const amf::Value &r = *o_previewExhibit;
    if (!m_saving.contains(ExhibitRecord::fileId(r)))
        return;
    const int pages = ExhibitRecord::pageCount(r);
    const FileStorageAddresses where = addresses();
    int stored = 0;
    // The addresses must be built and routed exactly as in save, since they are how the store
    // recognises a page. The PDF entry under page 0 is not counted.
    for (int n = 1; n <= pages; ++n)
        stored += m_store->isPageDownloaded(routed(where.preview(r, n))) ? 1 : 0;
    // With every page stored, only the polling ends; the text "File saved." and the end of the
    // save come from fileDownloaded. With 2 of 3 pages stored the label reads "Downloading 2 of
    // 3".
    if (stored == pages) {
        m_savePoll.stop();
        return;
    }
    // Counts this save's stored pages, and never goes below the first text.
    lbl_Save->setText(QStringLiteral("Downloading %1 of %2").arg(qMax(1, stored)).arg(pages));
}

void ExhibitBrowser::fileDownloaded(const amf::Value &result)
{
    const QString id = ExhibitRecord::fileId(result);
    // Removed before the preview is compared, so a save that ends while another exhibit is shown
    // is still cleared. It also comes before openSelected, which would otherwise keep the Save
    // button hidden.
    m_saving.remove(id);
    if (!o_previewExhibit || ExhibitRecord::fileId(*o_previewExhibit) != id)
        return;
    m_savePoll.stop();
    s_SavedID = result.get(u"s_SavedID").toString();
    bi_Save->hide();
    if (*s_SavedID == SavedFiles::ERROR_ID) {
        // The error id must not stay in s_SavedID, as save refuses to run while it holds a value.
        // openSelected then works out the Save button and the label anew.
        s_SavedID.reset();
        openSelected();
        return;
    }
    dispatchEvent(ExhibitBrowserEvent(SAVED_FILE));
    lbl_Save->setText(QStringLiteral("File saved."));
    lbl_Save->show();
}

void ExhibitBrowser::storeCancelled()
{
    // A cancel ends every save this browser had marked, not just that of the previewed exhibit.
    // The set is emptied before openSelected so that Save can be offered again.
    m_saving.clear();
    m_savePoll.stop();
    bi_Save->hide();
    if (o_previewExhibit)
        openSelected();
}
