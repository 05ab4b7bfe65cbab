/*
 * Shows a deposition's exhibit files in three views, shared, submitted and the user's own, each
 * kept in its own ExhibitList. b_useFMS picks where the rows come from: in a meeting the first two
 * lists follow a shared object through onSync(), otherwise gateway calls fill them, while the
 * user's own files come from the gateway in both cases. Each source ends in refill(), which
 * redraws the shown list. A file whose pages are still being split is polled, and when it is done
 * b_setSourceOnSync makes the next list update rebuild its preview. Event listeners and polling
 * last until disconnectMeeting().
 */
#include "ExhibitBrowser.h"

#include "ExhibitLogin.h"
#include "ExhibitRecord.h"
#include "session/ui/MultiUserList.h"

#include <QTemporaryDir>
#include "ExternalContentLoader.h"
#include "FileStorageAddresses.h"
#include "HorizontalZoomSetting.h"
#include "PageArea.h"
#include "PageImageCache.h"
#include "SavedFiles.h"
#include "rtmp/SharedObject.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/ActionBar.h"
#include "ui/Callout.h"
#include "ui/StyleValue.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The remote service on which the three list requests below call their methods.
const QString kFileManager = QStringLiteral("meeting.ExhibitFileManager");

// Can be null, so callers test the result or keep a fallback such as an empty gateway address.
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The text of a row: the file name and what the view says about it, plain.
QString rowText(const QString &view, const amf::Value &r)
{
    QString text = ExhibitRecord::fileName(r);
    if (view == ExhibitBrowser::SHARED) {
        // Shared rows also name the inviter and the group. With "a.pdf", "Ann" and "Team" the row
        // reads "a.pdf  (Ann, Team)"; with one of the two empty the comma goes, and with both
        // empty the brackets go as well.
        const QString group = ExhibitRecord::text(r, ExhibitRecord::DCG_Name);
        const QString by = ExhibitRecord::text(r, ExhibitRecord::Invite_Name);
        if (!by.isEmpty() || !group.isEmpty())
            text += QStringLiteral("  (") + by + (by.isEmpty() || group.isEmpty() ? QString() : QStringLiteral(", ")) + group + u')';
    }
    return text;
}
} // namespace

ExhibitBrowser::ExhibitBrowser() : ui::View(QStringLiteral("ExhibitBrowser"))
{
    setTitle(QString());
    setObjectName(QStringLiteral("vg_Exhibits"));
    cache = new PageImageCache(this);
    build();
    buildPreview();
    backToList();
}

// The browser's listeners must go before it does, because the endpoint and the store can outlive
// it and would otherwise call into a destroyed object.
ExhibitBrowser::~ExhibitBrowser()
{
    disconnectMeeting();
    if (m_store)
        m_store->removeEventListeners(this);
}

void ExhibitBrowser::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    Files_vg = new QWidget(this);
    Files_vg->setObjectName(QStringLiteral("Files_vg"));
    auto *files = new QVBoxLayout(Files_vg);
    grd_ExhibitOne = new QWidget(Files_vg);
    grd_ExhibitOne->setObjectName(QStringLiteral("grd_ExhibitOne"));
    grd_ExhibitOne->setAutoFillBackground(true);
    grd_ExhibitTwo = grd_ExhibitOne; // one header carries both gradient stops
    auto *header = new QHBoxLayout(grd_ExhibitOne);
    lbl_Exhibit = new QLabel(QStringLiteral("Exhibits"), grd_ExhibitOne);
    lbl_Exhibit->setObjectName(QStringLiteral("lbl_Exhibit"));
    // The button's text doubles as the remembered view: setData() reads it back when a meeting is
    // joined, so it has to start as a valid view name.
    fileView_btn = button(grd_ExhibitOne, QStringLiteral("fileView_btn"), SHARED);
    header->addWidget(lbl_Exhibit);
    header->addStretch(1);
    header->addWidget(fileView_btn);
    files->addWidget(grd_ExhibitOne);
    txt_Keyword = new QLineEdit(Files_vg);
    txt_Keyword->setObjectName(QStringLiteral("txt_Keyword"));
    txt_Keyword->setPlaceholderText(QStringLiteral("Search"));
    txt_Keyword->setClearButtonEnabled(true);
    files->addWidget(txt_Keyword);
    Files_li = new QListWidget(Files_vg);
    Files_li->setObjectName(QStringLiteral("Files_li"));
    files->addWidget(Files_li, 1);
    // The login form shares the list's place and stretch in the layout; setFileView() shows one of
    // the two and hides the other.
    hg_ExhibitLoginContainer = new QWidget(Files_vg);
    hg_ExhibitLoginContainer->setObjectName(QStringLiteral("hg_ExhibitLoginContainer"));
    auto *loginRow = new QHBoxLayout(hg_ExhibitLoginContainer);
    vg_ExhibitLogin = new ExhibitLogin(hg_ExhibitLoginContainer);
    loginRow->addWidget(vg_ExhibitLogin);
    hg_ExhibitLoginContainer->hide();
    files->addWidget(hg_ExhibitLoginContainer, 1);
    auto *uploads = new QHBoxLayout;
    btn_Upload = button(Files_vg, QStringLiteral("btn_Upload"), QStringLiteral("Upload"));
    btn_UploadShare = button(Files_vg, QStringLiteral("btn_UploadShare"), QStringLiteral("Upload and Share"));
    uploads->addWidget(btn_Upload);
    uploads->addWidget(btn_UploadShare);
    // Offered only where the device can capture a picture; this one cannot.
    btn_Camera = button(Files_vg, QStringLiteral("btn_Camera"), QStringLiteral("Camera"));
    btn_Camera->hide();
    uploads->addWidget(btn_Camera);
    files->addLayout(uploads);
    col->addWidget(Files_vg);

    connect(btn_Camera, &QPushButton::clicked, this, &ExhibitBrowser::takePhoto);
    connect(btn_Upload, &QPushButton::clicked, this, [this] { uploadPhoto(false); });
    connect(btn_UploadShare, &QPushButton::clicked, this, [this] { uploadPhoto(true); });
    connect(txt_Keyword, &QLineEdit::textChanged, this, &ExhibitBrowser::setKeyword);
    connect(Files_li, &QListWidget::itemClicked, this, [this] { openSelected(); });
    connect(Files_li, &QListWidget::itemActivated, this, [this] { openSelected(); });
    connect(fileView_btn, &QPushButton::clicked, this, [this] {
        // A second press on the button closes the open menu instead of stacking another one.
        if (co_Views) {
            co_Views->close(false);
            return;
        }
        co_Views = new ui::Callout;
        auto *list = new QListWidget;
        list->setObjectName(QStringLiteral("views_li"));
        list->setFixedSize(280, 265);
        // The choices are worked out at each opening, so they follow the permissions of that
        // moment.
        list->addItems(offeredViews());
        co_Views->setContent(list);
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            // The name is copied before the callout closes, since the item belongs to the list
            // inside it and may go with it.
            const QString name = item->text();
            if (co_Views)
                co_Views->close(false);
            setFileView(name);
        });
        co_Views->setVerticalPosition(ui::CalloutPosition::After);
        co_Views->setHorizontalPosition(ui::CalloutPosition::End);
        co_Views->open(fileView_btn, false);
    });
    vg_ExhibitLogin->MFLBack_btn->hide();
    vg_ExhibitLogin->addEventListener(ExhibitLoginEvent::LOGGED_IN, this, [this](const ExhibitLoginEvent &) { loggedIn(); });
}

// The address for the list requests, built on the dashboard's domain in a meeting too. Empty when
// there is no application object.
QString ExhibitBrowser::gateway() const
{
    return app() ? app()->s_DashboardDomain() + QStringLiteral("/amfphp/gateway.php") : QString();
}

// Any name other than SUBMITTED or MINE gives the shared list, the same fallback setFileView()
// uses, so there is a list for every input.
ExhibitList &ExhibitBrowser::listOf(const QString &view)
{
    if (view == SUBMITTED)
        return a_SubmittedFiles;
    if (view == MINE)
        return a_UserFiles;
    return a_SharedFiles;
}

const ExhibitList &ExhibitBrowser::shownList() const
{
    // The cast only lets the lookup in listOf() be reused; nothing is changed through it, and the
    // caller gets a const reference.
    return const_cast<ExhibitBrowser *>(this)->listOf(m_shownView);
}

QString ExhibitBrowser::fileView() const
{
    return m_shownView;
}

// Zero means no group, which keeps the "Upload and Share" button hidden in setShowUpload().
int ExhibitBrowser::chatGroup() const
{
    if (b_useFMS)
        return m_endpoint ? m_endpoint->chatGroupID : 0;
    return int(DASHBOARDCHATGROUPID);
}

// Shared files need no permission in a meeting but do on the dashboard. Submitted files need one
// in both, taken from the endpoint or from the record given to setData(). The user's own view is
// offered regardless, because the login guards it.
QStringList ExhibitBrowser::offeredViews() const
{
    QStringList views;
    if (b_useFMS || DASHBOARDCANDOWNLOADSHARED)
        views << SHARED;
    if (b_useFMS ? (m_endpoint && m_endpoint->canDownloadSubmitted) : DASHBOARDCANDOWNLOADSUBMITTED)
        views << SUBMITTED;
    views << MINE;
    return views;
}

// Addresses depend on the source and on the shown view, so they have to be asked for while the
// file's own view is still showing. The last argument tells the user's own files from the
// deposition's.
FileStorageAddresses ExhibitBrowser::addresses() const
{
    const bool mine = m_shownView == MINE;
    if (b_useFMS) {
        const QString prefix = app() ? app()->s_DataServer_Prefix() : QStringLiteral("https://");
        return FileStorageAddresses(FileStorageAddresses::meetingHost(prefix, m_endpoint ? m_endpoint->domainName : QString()),
                                    m_endpoint ? m_endpoint->dsKey : QString(), mine);
    }
    return FileStorageAddresses(FileStorageAddresses::dashboardHost(app() ? app()->s_DashboardDomain() : QString()),
                                DASHBOARDDSKEY, mine);
}

void ExhibitBrowser::showEvent(QShowEvent *e)
{
    ui::View::showEvent(e);
    // A widget can be shown many times, but the screen data may start the browser only at the
    // first showing; later ones must not set it up again.
    if (m_started)
        return;
    m_started = true;
    // Made from screen data (the deposition's exhibits pop-over).
    if (data()[u"inMeeting"].toBool())
        setData(true, data()[u"record"]);
}

void ExhibitBrowser::viewAdded()
{
    backToList();
}

void ExhibitBrowser::viewRemoved()
{
    closeChildren();
    disconnectMeeting();
}

// Picks the source and loads it. In a meeting the record is not read, since key, group and
// permissions come from the endpoint. On the dashboard the record is compared with the last one,
// so choosing the same invitation again costs no new request.
void ExhibitBrowser::setData(bool useFMS, const amf::Value &d)
{
    if (useFMS) {
        // Connecting is done on entering meeting mode or after the endpoint was lost. Repeated
        // calls skip it, as they would add the listeners a second time, and just refresh the
        // upload buttons.
        if (!b_useFMS || !m_endpoint) {
            b_useFMS = true;
            connectMeeting();
            setFileView(fileView_btn->text());
        }
        setShowUpload();
        return;
    }
    DASHBOARDCANDOWNLOADSHARED = d[u"canDownloadShared"].toBool();
    DASHBOARDCANDOWNLOADSUBMITTED = d[u"canDownloadSubmitted"].toBool();
    // The number is held at zero or above before the cast, because converting a negative double to
    // an unsigned type is undefined in C++. A value of -3 becomes 0, meaning no group.
    DASHBOARDCHATGROUPID = quint32(qMax(0.0, ExhibitRecord::number(d, QStringLiteral("chatGroupID"), 0, 0)));
    a_SharedFiles.setChatGroup(DASHBOARDCHATGROUPID);
    const QString key = d[u"dsKey"].toString();
    // A new key means another deposition, so the old rows are dropped at once rather than left on
    // screen until the answers arrive.
    if (key != DASHBOARDDSKEY) {
        DASHBOARDDSKEY = key;
        a_SubmittedFiles.clear();
        a_SharedFiles.clear();
        if (DASHBOARDCANDOWNLOADSUBMITTED)
            requestSubmitted();
        if (DASHBOARDCANDOWNLOADSHARED)
            requestShared();
    }
    const QString email = d[u"email"].toString();
    if (email != DASHBOARDEMAIL) {
        a_UserFiles.clear();
        DASHBOARDEMAIL = email;
        if (!email.isEmpty())
            requestMine();
    }
    backToList();
    b_useFMS = false;
    // Opens the first view the record allows, in the order shared, submitted, own. With none of
    // them the current view is just redrawn, now over the emptied lists.
    if (DASHBOARDCANDOWNLOADSHARED)
        setFileView(SHARED);
    else if (DASHBOARDCANDOWNLOADSUBMITTED)
        setFileView(SUBMITTED);
    else if (!DASHBOARDEMAIL.isEmpty())
        setFileView(MINE);
    else
        refill();
    setShowUpload();
}

void ExhibitBrowser::requestSubmitted()
{
    // The answer may arrive after the browser is gone, so the callback holds a guarded pointer and
    // the key it asked with. If key A is asked and then key B is chosen, A's late answer no longer
    // matches DASHBOARDDSKEY and is dropped.
    QPointer<ExhibitBrowser> self(this);
    const QString key = DASHBOARDDSKEY;
    AMFRemote::call(gateway(), kFileManager, QStringLiteral("getSubmittedFiles"), [self, key](const AMFResultEvent &e) {
        if (!self || self->DASHBOARDDSKEY != key)
            return; // an answer for an invitation selected earlier
        self->a_SubmittedFiles.setSource(e.result);
        self->refill();
        self->rebuildIfMarked();
    }, {key});
}

void ExhibitBrowser::requestShared()
{
    QPointer<ExhibitBrowser> self(this);
    const QString key = DASHBOARDDSKEY;
    AMFRemote::call(gateway(), kFileManager, QStringLiteral("getSharedFiles"), [self, key](const AMFResultEvent &e) {
        if (!self || self->DASHBOARDDSKEY != key)
            return;
        // The source is replaced first, because refill() and rebuildIfMarked() both read the list.
        self->a_SharedFiles.setSource(e.result);
        self->refill();
        self->rebuildIfMarked();
    }, {key});
}

void ExhibitBrowser::requestMine()
{
    // Only an address that passed a login names an account here.
    const QString email = b_useFMS ? vg_ExhibitLogin->s_EmailAddress : DASHBOARDEMAIL;
    if (email.isEmpty() || (b_useFMS && !b_MFLoggedIn))
        return;
    QPointer<ExhibitBrowser> self(this);
    AMFRemote::call(gateway(), kFileManager, QStringLiteral("exhibitFilesByEmail"), [self, email](const AMFResultEvent &e) {
        if (!self)
            return;
        // The account is worked out again when the answer comes, by the same rule as at the
        // request. If another address was entered in between, the files of the earlier one must
        // not appear under it.
        const QString now = self->b_useFMS ? self->vg_ExhibitLogin->s_EmailAddress : self->DASHBOARDEMAIL;
        if (now != email)
            return;
        self->a_UserFiles.setSource(e.result.get(u"userFiles"));
        self->refill();
        self->rebuildIfMarked();
    }, {email});
}

// The flag has to be set first: requestMine() gives up in a meeting without it, and
// setFileView(MINE) would bring the login form back.
void ExhibitBrowser::loggedIn()
{
    b_MFLoggedIn = true;
    setShowUpload();
    requestMine();
    setFileView(MINE);
}

// Switches the list, the button text and the upload buttons together. An unknown name falls back
// to the shared view.
void ExhibitBrowser::setFileView(const QString &name)
{
    const QString view = (name == SUBMITTED || name == MINE) ? name : SHARED;
    m_shownView = view;
    fileView_btn->setText(view);
    setShowUpload();
    // The list is put back first, which undoes a login form left by an earlier view; the test
    // below then swaps them again if it must.
    Files_li->show();
    hg_ExhibitLoginContainer->hide();
    refill();
    if (view == MINE && !b_MFLoggedIn) {
        Files_li->hide();
        hg_ExhibitLoginContainer->show();
        // The known address is filled in before startLogin() runs, so the login starts with it.
        vg_ExhibitLogin->email_txt->setText(b_useFMS ? (m_endpoint ? m_endpoint->userEmail : QString()) : DASHBOARDEMAIL);
        vg_ExhibitLogin->MFLBack_btn->hide();
        vg_ExhibitLogin->startLogin();
    }
}

// The term goes to all three lists, not just the shown one, so a search still holds after the view
// is switched.
void ExhibitBrowser::setKeyword(const QString &text)
{
    a_SharedFiles.setTerm(text);
    a_SubmittedFiles.setTerm(text);
    a_UserFiles.setTerm(text);
    refill();
}

// Redraws the shown list from its model. The selection is kept by row number, not by record: with
// row 4 selected and 3 rows left after filtering, nothing stays selected.
void ExhibitBrowser::refill()
{
    const int selected = Files_li->currentRow();
    // Clearing and refilling would otherwise report selection changes to listeners, though the
    // user chose nothing.
    const QSignalBlocker quiet(Files_li);
    Files_li->setUpdatesEnabled(false);
    Files_li->clear();
    const ExhibitList &list = shownList();
    QStringList texts;
    texts.reserve(list.rowCount());
    for (int i = 0; i < list.rowCount(); ++i)
        texts << rowText(m_shownView, list.row(i));
    Files_li->addItems(texts);
    Files_li->setUpdatesEnabled(true);
    if (selected >= 0 && selected < Files_li->count())
        Files_li->setCurrentRow(selected);
}

void ExhibitBrowser::selectRow(int row)
{
    Files_li->setCurrentRow(row);
}

// Both buttons are for meetings only. Upload needs the user's own view after a login; sharing
// needs the shared view and a chat group to share with. Call this after a change to mode, view,
// login or group.
void ExhibitBrowser::setShowUpload()
{
    b_showUpload = b_useFMS && m_shownView == MINE && b_MFLoggedIn;
    b_showUploadShare = b_useFMS && m_shownView == SHARED && chatGroup() != 0;
    btn_Upload->setVisible(b_showUpload);
    btn_UploadShare->setVisible(b_showUploadShare);
}

// An exhibit can be started when the meeting permits it, none is running and the previewed file
// has at least one page.
void ExhibitBrowser::updateStartButton()
{
    // Not while the file's pages are still splitting: no page record could be written.
    amf::Value record = o_previewExhibit ? *o_previewExhibit : amf::Value::record();
    startExhibit_btn->setVisible(b_useFMS && m_endpoint && !m_endpoint->exhibit() && m_endpoint->canExhibit
                                 && o_previewExhibit && ExhibitRecord::pages(record) > 0);
}

// Takes the application's current media server and follows its file lists and events. Without a
// server it stops early, and setData() tries again at its next call.
void ExhibitBrowser::connectMeeting()
{
    auto *a = app();
    m_endpoint = a ? a->o_MediaServer : nullptr;
    if (!m_endpoint)
        return;
    if (!m_files) {
        // The object stays open with the meeting's connection when the
        // browser goes; the next browser finds it synchronised.
        const QString name = QStringLiteral("exhibitFileData");
        // Found by object name among the endpoint's direct children, so the name set on creation
        // below is what lets the next browser reuse the object. The endpoint is its parent and
        // therefore owns it.
        m_files = m_endpoint->findChild<rtmp::SharedObject *>(name, Qt::FindDirectChildrenOnly);
        if (!m_files) {
            m_files = new rtmp::SharedObject(name, false, m_endpoint);
            m_files->setObjectName(name);
            if (rtmp::Connection *nc = m_endpoint->nc_Connect())
                m_files->connect(nc);
        }
        connect(m_files, &rtmp::SharedObject::sync, this, &ExhibitBrowser::onSync);
    }
    a_SharedFiles.setChatGroup(quint32(qMax(0, m_endpoint->chatGroupID)));
    using session::DepoEvent;
    // Submitted files are no longer offered, so an open menu is closed as out of date and a
    // browser showing them moves to the shared view.
    m_endpoint->listen<DepoEvent>(DepoEvent::DISABLE_DOWNLOAD_SUBMITTED, this, [this](const DepoEvent &) {
        if (co_Views)
            co_Views->close(false);
        if (m_shownView == SUBMITTED)
            setFileView(SHARED);
    });
    m_endpoint->listen<DepoEvent>(DepoEvent::ENABLE_DOWNLOAD_SUBMITTED, this, [this](const DepoEvent &) {
        if (co_Views)
            co_Views->close(false);
    });
    // Each of these events can change a condition that updateStartButton() tests, so the button is
    // worked out afresh rather than set from the event.
    for (const QString &type : {DepoEvent::DISABLE_EXHIBIT, DepoEvent::ENABLE_EXHIBIT, DepoEvent::START_EXHIBIT,
                                DepoEvent::UPDATE_EXHIBIT, DepoEvent::STOP_EXHIBIT, DepoEvent::CLOSE_EXHIBIT})
        m_endpoint->listen<DepoEvent>(type, this, [this](const DepoEvent &) { updateStartButton(); });
    // A reused object may already hold its data and send no further sync soon, so the lists are
    // read once by hand.
    onSync();
}

// Safe to repeat: it tests both pointers first. The timer and the running request are both
// stopped, since either could carry the polling on, and the flag is cleared so that watchSplit()
// can start anew.
void ExhibitBrowser::disconnectMeeting()
{
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
    m_splitTimer.stop();
    if (m_splitLoader)
        m_splitLoader->cancelLoadRequest();
    m_splitWatching = false;
}

void ExhibitBrowser::onSync()
{
    if (!m_files)
        return;
    const int selected = Files_li->currentRow();
    for (const QString &slot : {QStringLiteral("sharedFiles"), QStringLiteral("submittedFiles")}) {
        amf::Value list = m_files->property(slot);
        // A property that is not set counts as an empty list, so rows from an earlier sync do not
        // linger.
        if (list.isUndefined())
            list = amf::Value::list({});
        (slot == u"sharedFiles" ? a_SharedFiles : a_SubmittedFiles).setSource(list);
    }
    // The group is read again at each sync, because it may have changed since the connection was
    // made.
    if (m_endpoint)
        a_SharedFiles.setChatGroup(quint32(qMax(0, m_endpoint->chatGroupID)));
    refill();
    if (Files_li->currentRow() < 0 && selected >= 0 && selected < Files_li->count())
        Files_li->setCurrentRow(selected);
    rebuildIfMarked();
}

void ExhibitBrowser::rebuildIfMarked()
{
    // Reading the mark also clears it, so one finished split gives at most one rebuild, and the
    // mark is spent even if no row is selected any more.
    if (!std::exchange(b_setSourceOnSync, false))
        return;
    const int row = Files_li->currentRow();
    if (row >= 0 && row < shownList().rowCount() && o_previewExhibit) {
        // The preview holds its own record, which still describes the unfinished file; it is
        // replaced by the fresh one before the source is built from it.
        o_previewExhibit = shownList().row(row);
        buildSource();
    }
}

// --- split watching -----------------------------------------------------------

void ExhibitBrowser::watchSplit()
{
    // One watch runs at a time; a second call leaves the poll count and the delay of the first
    // untouched.
    if (m_splitWatching)
        return;
    m_splitWatching = true;
    m_splitPolls = 0;
    m_splitDelay = kSplitFirstMs;
    // The null string means "no answer yet", so this first pass skips the reading of a percentage
    // and goes straight to scheduling a request.
    m_splitTimer = clk::Clock::instance().singleShot(0, [this] { splitAnswered(QString()); }, this);
}

// One step of the polling loop: read the answer if there is one, finish at 100 percent, else
// schedule the next request. The request's answer leads back here.
void ExhibitBrowser::splitAnswered(const QString &body)
{
    if (!body.isNull()) {
        bool ok = false;
        const double percent = body.trimmed().toDouble(&ok);
        // A body that is not a number counts as unfinished, like "40", and polling goes on until
        // the limit.
        if (ok && percent >= 100) {
            m_splitWatching = false;
            if (b_useFMS) {
                // The mark is set before the refresh is asked for; the rebuild itself happens when
                // the server's new lists arrive in onSync().
                b_setSourceOnSync = true;
                if (m_endpoint)
                    m_endpoint->callFMServer(QStringLiteral("refreshExhibits"));
            } else {
                // The dashboard fetches the finished record again.
                b_setSourceOnSync = true;
                // Only the shown view's list is fetched again, as the previewed file belongs to
                // it. The request's callback then rebuilds the preview.
                m_shownView == SUBMITTED ? requestSubmitted() : m_shownView == MINE ? requestMine() : requestShared();
            }
            return;
        }
    }
    // Polling ends quietly when no row is selected, the preview is gone or the limit is reached,
    // so a split that never finishes does not poll forever.
    if (Files_li->currentRow() < 0 || !o_previewExhibit || m_splitPolls >= kSplitMaxPolls) {
        m_splitWatching = false;
        return;
    }
    // The first request goes out at once, and the delay grows only after it has been used. A
    // kSplitFirstMs of 1000 would give waits of 0, 1000, 1500 and 2250 ms, growing by half each
    // time up to kSplitMaxMs.
    const int delay = m_splitPolls == 0 ? 0 : m_splitDelay;
    if (m_splitPolls > 0)
        m_splitDelay = qMin(kSplitMaxMs, m_splitDelay * 3 / 2);
    ++m_splitPolls;
    m_splitTimer = clk::Clock::instance().singleShot(delay, [this] {
        // Tested again because the preview may have been closed during the wait, and the address
        // below needs its record.
        if (!o_previewExhibit) {
            m_splitWatching = false;
            return;
        }
        auto *loader = new ExternalContentLoader(QUrl(routed(addresses().status(*o_previewExhibit))), QStringLiteral("GET"), {},
                                                 QStringLiteral("text"), this, 30000);
        // Kept so that disconnectMeeting() can cancel a request under way.
        m_splitLoader = loader;
        connect(loader, &ExternalContentLoader::contentReady, this, [this, loader] {
            // The loader is still sending its signal, so it cannot be deleted on the spot.
            // Deletion waits for the event loop, which is why its text can still be read on the
            // next line.
            loader->deleteLater();
            splitAnswered(loader->text());
        });
        connect(loader, &ExternalContentLoader::contentError, this, [this, loader] {
            loader->deleteLater();
            m_splitWatching = false; // a failed request ends the watching
        });
    }, this);
}

namespace {
// One route shared by all browsers, built at first use so that it does not depend on the order in
// which static objects are set up.
ExhibitBrowser::Route &route()
{
    static ExhibitBrowser::Route r;
    return r;
}
} // namespace

// Replaces the address mapping for every browser at once; an empty route brings the HostMap
// mapping back.
void ExhibitBrowser::setStorageRoute(Route r)
{
    route() = std::move(r);
}

// Storage addresses pass through here before they are loaded, as in the split status request, so
// that a set route takes the place of the host map.
QString ExhibitBrowser::routed(const QString &address)
{
    return route() ? route()(address) : HostMap::shared().mapAddress(address);
}

// Tries the skin's menu bar label colour, then the action bar's own colour style, then the
// palette. A value that cannot be read as a colour counts as not set and falls through to the
// next.
QColor ExhibitBrowser::getMenuBarLabelColor() const
{
    if (app()) {
        if (auto c = ui::colorFromValue(app()->o_skinSettings.get(u"menuBarLabelColor")))
            return *c;
        if (app()->navigator())
            if (auto c = ui::colorFromValue(app()->navigator()->actionBar()->style(QStringLiteral("color"))))
                return *c;
    }
    return palette().color(QPalette::WindowText);
}
