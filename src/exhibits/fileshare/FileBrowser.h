#pragma once
// The standard meeting's shared files as a tree, on the standard-meeting base
// screen (pushed by its files button): the endpoint's "fileshareData" list,
// replaced whole on every change, folders kept open by path. A tap on a
// folder opens or closes it; on a cloud item it asks the bridge for the
// preview address, which the file viewer then shows; on a file it downloads
// the file into the user's download folder under a name of our own making
// and says where it went. "Close" and a withdrawn download right close it.
#include "session/meeting/MeetingView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace exhibits {

class FileShareDownload;

class FileBrowser : public kv3::views::MeetingView {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "FileBrowser";
    static constexpr const char *kDownloaded =
        "Download completed. \nPlease use your file browser application (such as 'My Files' or 'File Manager') to access the file. "
        "\n\nIf you do not have a file browser application, you may need to download one from the app store.";

    FileBrowser();

    QTreeWidget *availDownloads_li;
    const QList<amf::Value> &downloadList() const { return a_DownloadList; }
    const QStringList &expandedItems() const { return ar_ExpandedItems; }
    double scaleFactor() const { return m_scaleFactor; }

    // A tap on the item at this row path (indexes from the top level).
    void tap(QTreeWidgetItem *item);
    // Where downloads go (the desktop's download folder unless set).
    static void setDownloadFolder(const QString &folder);
    static QString downloadFolder();

protected:
    void onMeetingViewAdd() override;
    void onMeetingViewRemove() override;
    void onMeetingViewActivate() override {}
    void toggleNavigation() override { close(); }
    void handleDownloadOff() override { close(); }

private:
    void loadList();
    void rebuildTree();
    void addItems(QTreeWidgetItem *parent, const QList<amf::Value> &items, int depth);
    void download(const amf::Value &item);
    void close();

    QList<amf::Value> a_DownloadList;
    QHash<const QTreeWidgetItem *, amf::Value> m_items; // each row's record
    QStringList ar_ExpandedItems;
    double m_scaleFactor = 1;
};

} // namespace exhibits
