#pragma once
// The exhibit browser: the panel on which a participant finds the exhibit
// files they may see, previews their pages and saves them on the device.
//
// In a meeting (setData(true, ...), or the screen data {inMeeting: true}
// when it is made for the deposition's exhibits pop-over) "Shared Files" and
// "Submitted Files" come from the media server's temporary shared object
// "exhibitFileData" and "My Files" from the dashboard gateway after the
// panel's own login; on the dashboard (setData(false, invitation)) all three
// come from the dashboard gateway, reloaded only when the key or the e-mail
// changes. Answers for an earlier key or e-mail are dropped.
//
// Files: ExhibitBrowser.cpp (modes, lists, search, rights, deposition events,
// split watching), ExhibitBrowserPreview.cpp (preview, pages, zoom, saving).
//
// Safe forms: names, invitation names and tags are shown as plain text;
// "exhibitFilesByEmail" is sent only for an address that logged in; the
// split status is asked about once a second, backing off, a bounded number
// of times; a save of an exhibit whose save is queued or running is refused.
#include "ExhibitList.h"
#include "PageZoom.h"
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "ui/EventTarget.h"
#include "ui/View.h"

#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTemporaryDir;
class ExhibitLogin;
class ExternalContentLoader;
class FileStorageAddresses;
class FMSEndpoint;
class HorizontalZoomSetting;
class PageArea;
class PageImageCache;
class SavedFiles;
class ExhibitStarter;
namespace brevaxis::components {
class MultiUserList;
}

namespace rtmp {
class SharedObject;
}
namespace ui {
class BusyIndicator;
class Callout;
class SpinnerList;
}

// A plain event of the browser: "Full_Screen", "Normal_Screen", "Saved_File".
class ExhibitBrowserEvent {
public:
    explicit ExhibitBrowserEvent(const QString &type) : m_type(type) {}
    QString type() const { return m_type; }

private:
    QString m_type;
};

class ExhibitBrowser : public ui::View, public ui::EventTarget<ExhibitBrowserEvent> {
    Q_OBJECT
public:
    static inline const QString SHARED = QStringLiteral("Shared Files");
    static inline const QString SUBMITTED = QStringLiteral("Submitted Files");
    static inline const QString MINE = QStringLiteral("My Files");
    static inline const QString FULL_SCREEN = QStringLiteral("Full_Screen");
    static inline const QString NORMAL_SCREEN = QStringLiteral("Normal_Screen");
    static inline const QString SAVED_FILE = QStringLiteral("Saved_File");
    static constexpr int kSplitFirstMs = 1000;
    static constexpr int kSplitMaxMs = 8000;
    static constexpr int kSplitMaxPolls = 200;
    static constexpr int kSavePollMs = 200;

    ExhibitBrowser();
    ~ExhibitBrowser() override;

    using ui::View::setData;
    void setData(bool useFMS, const amf::Value &data);
    void closeChildren();
    void setFileView(const QString &name = SHARED);
    QString fileView() const;
    QStringList offeredViews() const;
    void setKeyword(const QString &text);
    // Opens the preview of the selected row (a tap on it).
    void openSelected();
    void selectRow(int row);
    void backToList();
    void showPage(int page);
    void togglePageChooser();
    void fitToScreen();
    void fullSize();
    void pinch(double factor);
    void zoomTo(int percent);
    void enterFullScreen();
    void leaveFullScreen();
    void save();
    // The start form (Start Exhibit) and "Start Now".
    void toggleStartForm();
    void startNow();
    // The photo upload: from the image library, with or without sharing it
    // in the deposition, or from the camera.
    void uploadPhoto(bool share);
    void takePhoto();
    QColor getMenuBarLabelColor() const;

    // State, by the names the panel is known by.
    bool b_useFMS = false;
    bool DASHBOARDCANDOWNLOADSHARED = false;
    bool DASHBOARDCANDOWNLOADSUBMITTED = false;
    quint32 DASHBOARDCHATGROUPID = 0;
    QString DASHBOARDDSKEY;
    QString DASHBOARDEMAIL;
    ExhibitList a_SharedFiles{ExhibitList::Kind::Shared};
    ExhibitList a_SubmittedFiles{ExhibitList::Kind::Submitted};
    ExhibitList a_UserFiles{ExhibitList::Kind::Mine};
    bool b_MFLoggedIn = false;
    bool b_showUpload = false;
    bool b_showUploadShare = false;
    std::optional<amf::Value> o_previewExhibit;
    bool b_setSourceOnSync = false;
    int i_CurrentPage = 1;
    QString s_LastID;
    std::optional<QString> s_SavedID;
    bool b_ShowPages = false;
    bool b_fullScreen = false;
    PageZoom zoom;

    PageImageCache *cache;
    QLabel *lbl_Exhibit, *FileName_lbl, *lbl_Save, *lbl_PageError;
    QWidget *grd_ExhibitOne, *grd_ExhibitTwo, *grd_PreviewOne, *grd_PreviewTwo;
    QWidget *Files_vg, *Preview_vg, *hg_ExhibitLoginContainer;
    QListWidget *Files_li;
    QLineEdit *txt_Keyword;
    QPushButton *fileView_btn, *btn_Upload, *btn_UploadShare, *startExhibit_btn, *save2_btn, *page_btn, *back_btn,
        *fullSize_btn, *fit_btn;
    ExhibitLogin *vg_ExhibitLogin;
    ui::BusyIndicator *bi_Save, *loadPage_bi;
    PageArea *Preview_scr;
    HorizontalZoomSetting *zoomSlider;
    QPointer<ui::Callout> co_Views, co_Pages, co_StartExhibit;
    QLineEdit *ti_Title = nullptr;
    brevaxis::components::MultiUserList *li_UserList = nullptr;
    QPushButton *btn_StartNow = nullptr, *btn_Camera = nullptr;
    bool b_uploadAndShare = false;
    ui::SpinnerList *sp_Pages = nullptr;

    ExhibitList &listOf(const QString &view);
    const ExhibitList &shownList() const;
    int chatGroup() const;
    bool savePollRunning() const { return m_savePoll.isActive(); }
    bool splitWatching() const { return m_splitWatching; }
    int splitPolls() const { return m_splitPolls; }
    // The exhibit ids whose save is queued or running.
    const QSet<QString> &savesUnderWay() const { return m_saving; }
    // The addresses of the shown view.
    FileStorageAddresses addresses() const;
    // Every file-storage address passes through the route before it is
    // fetched (the app's host map; tests put the file peer there).
    using Route = std::function<QString(const QString &)>;
    static void setStorageRoute(Route route);
    static QString routed(const QString &address);

protected:
    void viewAdded() override;
    void viewRemoved() override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void buildPreview();
    void connectMeeting();
    void disconnectMeeting();
    void onSync();
    void refill();
    // The refreshed record of the selected row is previewed again (a split finished).
    void rebuildIfMarked();
    void setShowUpload();
    void updateStartButton();
    void requestSubmitted();
    void requestShared();
    void requestMine();
    void loggedIn();
    void buildSource();
    void imageReady(const QImage &image);
    void applyZoom();
    void watchSplit();
    void splitAnswered(const QString &body);
    void ensureStore();
    void pollSave();
    void fileDownloaded(const amf::Value &result);
    void storeCancelled();
    QString gateway() const;

    QPointer<FMSEndpoint> m_endpoint;
    QPointer<rtmp::SharedObject> m_files;
    std::shared_ptr<SavedFiles> m_store;
    bool m_storeHeard = false;
    bool m_started = false;
    bool m_splitWatching = false;
    int m_splitPolls = 0;
    int m_splitDelay = kSplitFirstMs;
    clk::Timer m_splitTimer;
    QPointer<ExternalContentLoader> m_splitLoader;
    clk::Timer m_savePoll;
    QSet<QString> m_saving;
    QString m_shownView = SHARED;
    QPointer<ExhibitStarter> m_starter;
    // Photo upload (ExhibitBrowserPhoto.cpp).
    void photoChosen(const QByteArray &bytes);
    void photoUploaded(const QString &answer);
    void photoDone();
    std::unique_ptr<QTemporaryDir> m_photoDir;
    QPointer<QObject> m_photoUpload;
};
