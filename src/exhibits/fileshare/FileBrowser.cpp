/*
 * Shows the endpoint's shared files as a tree and acts on taps. Each list change copies the whole
 * list into a_DownloadList and rebuilds the rows, while m_items ties each row to its record so
 * that a tap can find it. Folders toggle and are remembered by path in ar_ExpandedItems, cloud
 * items ask the bridge for a preview address, and other files start a download job. Previews and
 * downloads report through the application rather than through this screen, so both can finish
 * after it has closed.
 */
#include "FileBrowser.h"

#include "Dropbox.h"
#include "FileShareDownload.h"
#include "FileShareItem.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/kv3/overlays/ErrorPopup.h"
#include "shell/kv3/overlays/InfoPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"

#include <QDebug>
#include <QLabel>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace exhibits {

namespace {
QString s_downloadFolder;
bool s_previewSubscribed = false;
// Bounds the recursion of addItems, since the nesting comes from received data. The top level is
// depth 0, so rows at depths 0 to 64 are built and a list at depth 65 is dropped.
constexpr int kMaxDepth = 64;

meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

void showPopup(bool error, const QString &text)
{
    auto *a = app();
    ui::View *screen = a && a->navigator() ? a->navigator()->activeView() : nullptr;
    // With no screen showing there is nothing to open a popup over, so the message is dropped.
    if (!screen)
        return;
    if (error) {
        auto *p = new kv3::overlays::ErrorPopup;
        p->open(screen);
        p->lbl_Message->setText(text);
    } else {
        auto *p = new kv3::overlays::InfoPopup;
        p->open(screen);
        p->lbl_Message->setText(text);
    }
}

// The first file browser subscribes once for the run: a preview that comes
// after its browser closed still opens the viewer over the screen showing.
void subscribePreviews()
{
    // A listener registered elsewhere for this event also counts: a second one would push two
    // viewers for one address.
    if (s_previewSubscribed || Dropbox::dispatcher().hasEventListener(DropboxEvent::PREVIEW_URL_READY))
        return;
    s_previewSubscribed = true;
    // The handler has no owner and captures nothing of the browser, so it stays valid once the
    // browser is gone. It reads the address from the bridge and looks up the navigator afresh at
    // each event.
    Dropbox::dispatcher().addEventListener(DropboxEvent::PREVIEW_URL_READY, nullptr, [](const DropboxEvent &) {
        const QString address = Dropbox::requestedPreviewURL();
        auto *a = app();
        if (address.isEmpty() || !a || !a->navigator())
            return;
        a->navigator()->pushView(QStringLiteral("FileViewer"), amf::Value::record({{"location", address}}));
    });
}
} // namespace

FileBrowser::FileBrowser() : MeetingView(QString::fromLatin1(kClassName))
{
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    availDownloads_li = new QTreeWidget(content);
    availDownloads_li->setObjectName(QStringLiteral("availDownloads_li"));
    availDownloads_li->setHeaderHidden(true);
    availDownloads_li->setRootIsDecorated(true);
    availDownloads_li->setUniformRowHeights(true);
    // Qt's own double-click expansion would change a row without tap() recording its path in
    // ar_ExpandedItems.
    availDownloads_li->setExpandsOnDoubleClick(false);
    col->addWidget(availDownloads_li);
    connect(availDownloads_li, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { tap(item); });
}

void FileBrowser::setDownloadFolder(const QString &folder)
{
    s_downloadFolder = folder;
}

QString FileBrowser::downloadFolder()
{
    if (!s_downloadFolder.isEmpty())
        return s_downloadFolder;
    // The home folder stands in when the platform names no download folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : dir;
}

void FileBrowser::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    // Qt lays out in device-independent pixels: the design's density throughout.
    m_scaleFactor = 1;
    if (FMSEndpoint *ep = endpoint()) {
        subscribePreviews();
        ep->addEventListener(session::MeetingEvent::DOWNLOAD_LIST_CHANGED, this, [this](const session::SessionEvent &) { loadList(); });
        // The event tells of changes only, so the list that is already there has to be fetched
        // once by hand.
        loadList();
    }
    setNavigationString(QStringLiteral("Close"));
}

void FileBrowser::onMeetingViewRemove()
{
    MeetingView::onMeetingViewRemove(); // the endpoint's listeners of this screen go with it
}

void FileBrowser::loadList()
{
    FMSEndpoint *ep = endpoint();
    a_DownloadList = ep ? ep->fileList() : QList<amf::Value>{};
    rebuildTree();
}

void FileBrowser::rebuildTree()
{
    availDownloads_li->setUpdatesEnabled(false);
    availDownloads_li->clear();
    // The keys are pointers to the rows just deleted by clear(), so the map must be emptied with
    // them. A new row could otherwise get the address of an old one.
    m_items.clear();
    addItems(nullptr, a_DownloadList, 0);
    availDownloads_li->setUpdatesEnabled(true);
}

void FileBrowser::addItems(QTreeWidgetItem *parent, const QList<amf::Value> &items, int depth)
{
    if (depth > kMaxDepth)
        return;
    QList<QTreeWidgetItem *> made;
    made.reserve(items.size());
    for (const amf::Value &item : items) {
        // Entries that are not records get no row, so row positions can differ from positions in
        // the list.
        if (!item.isRecord())
            continue;
        auto *row = new QTreeWidgetItem(QStringList{FileShareItem::label(item)}); // shown as plain text
        m_items.insert(row, item);
        if (FileShareItem::opensAsFolder(item)) {
            // A folder whose "children" list is empty still shows that it can be opened.
            row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            addItems(row, item.get(u"children").items(), depth + 1);
        }
        made.append(row);
    }
    if (parent)
        parent->addChildren(made);
    else
        availDownloads_li->addTopLevelItems(made);
    for (QTreeWidgetItem *row : made) {
        const amf::Value &item = m_items[row];
        if (FileShareItem::opensAsFolder(item) && ar_ExpandedItems.contains(item.get(u"path").toString()))
            row->setExpanded(true);
    }
}

void FileBrowser::tap(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const auto found = m_items.constFind(row);
    if (found == m_items.constEnd())
        return;
    // A copy, because a rebuild of the tree while the item is being handled would empty m_items
    // and leave a reference dangling.
    const amf::Value item = *found;
    if (FileShareItem::opensAsFolder(item)) {
        const QString path = item.get(u"path").toString();
        // removeAll tells how many entries it took out: more than 0 means that the folder was open
        // and now closes, 0 means that it was closed and now opens.
        if (ar_ExpandedItems.removeAll(path) > 0) {
            row->setExpanded(false);
        } else {
            ar_ExpandedItems.append(path);
            row->setExpanded(true);
        }
        return;
    }
    // Folders were handled above, so a cloud record with "children" toggles and never asks for a
    // preview.
    if (FileShareItem::isCloudItem(item)) {
        Dropbox::getFilePreviewURL(item.get(u"path").toString(), item.get(u"owner").toString());
        return;
    }
    download(item);
}

void FileBrowser::download(const amf::Value &item)
{
    auto *a = app();
    if (!a)
        return;
    const qint64 id = FileShareItem::fileId(item);
    const QString host = a->o_userSettings.get(u"domain").toString();
    const QUrl address = FileShareItem::downloadAddress(host, a->o_accountSettings.get(u"Acc_ID").toString(), id);
    // fileId gives -1 for an unreadable id. An id of "abc" is no cloud item, so it gets this far
    // and ends in the popup instead of a request.
    if (id < 0 || !address.isValid()) {
        showPopup(true, QStringLiteral("This file cannot be downloaded."));
        return;
    }
    const QString name = FileShareItem::localName(item.get(u"filename").toString());
    // The download outlives this screen: it belongs to the application.
    auto *job = new FileShareDownload(address, downloadFolder(), name, a);
    // The job itself is the context of both connections, not the browser, so the result is still
    // reported after this screen has closed.
    connect(job, &FileShareDownload::completed, job, [job](const QString &path) {
        // The job is still emitting this signal, so it may only be deleted once control is back in
        // the event loop.
        job->deleteLater();
        showPopup(false, QString::fromLatin1(kDownloaded) + QStringLiteral("\n\nSaved as ") + path);
    });
    connect(job, &FileShareDownload::failed, job, [job, name](const QString &why) {
        job->deleteLater();
        qWarning().noquote() << "FileBrowser: the download of" << name << "failed:" << why;
        showPopup(true, QStringLiteral("The file %1 could not be downloaded: %2").arg(name, why));
    });
    job->start();
}

void FileBrowser::close()
{
    // popView takes away the top screen, so without this test a close while another screen is on
    // top would remove that one.
    if (navigator() && navigator()->activeView() == this)
        navigator()->popView();
}

} // namespace exhibits
