#pragma once
// The saved-exhibit viewer: reads an exhibit saved on the device, page by
// page, fitted or at natural size with pinch and slider zoom, in and out of
// full screen. Its data is the saved id ("Depo_" and a number); it reads the
// entry from the application's store and the page files from the device, so
// it needs no connection and reopens from its data after a restart (page 1,
// fitted). A saved id the store does not know shows no page; a page file
// that is missing or no image within PageImage's bound leaves the area empty
// with a line saying so.
#include "PageZoom.h"
#include "ui/View.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;
class HorizontalZoomSetting;
class PageArea;
class SavedFiles;

namespace ui {
class Callout;
class SpinnerList;
}

class ExhibitViewer : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "ExhibitViewer";

    ExhibitViewer();
    ~ExhibitViewer() override;

    QString savedId() const { return data().toString(); }
    void loadPage(int page);
    void togglePages();
    void pinch(double factor);
    void zoomTo(int percent);
    void fit();
    void setFullScreen(bool on);
    void exit();
    int pageCount() const;

    int i_CurrentPage = 1;
    bool b_ShowPages = false;
    bool b_fullScreen = false;
    PageZoom zoom;
    std::shared_ptr<SavedFiles> sf_LoadFile;

    QWidget *actionBar, *bottomBar, *minimalBottomBar, *verticalContent;
    QLabel *actionBar_tagline, *lbl_Title, *lbl_PageError;
    QPushButton *btn_Exit, *page_btn, *fullSize_btn, *fit_btn;
    PageArea *Preview_scr;
    HorizontalZoomSetting *zoomSlider;
    QPointer<ui::Callout> co_Pages;
    ui::SpinnerList *sp_Pages = nullptr;

protected:
    void viewAdded() override;
    void viewRemoved() override;

private:
    void closePages();
    void applyZoom();
    bool m_opened = false;
};
