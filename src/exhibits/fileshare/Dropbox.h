#pragma once
// The client of the web service's bridge to the cloud-storage service
// ("meeting.Dropbox" on the global gateway, answers as JSON texts).
//
// Class-wide: the preview and download addresses of a cloud file (the last
// answer of each is kept), the folder order, the root's index in a list, and
// one event dispatcher shared by the class and every instance.
//
// An instance stands for one cloud account: it asks for the authorisation
// when made and again every 5000 ms until the service holds it (the address
// at which the user grants it is announced once), then builds the folder
// tree from the change feed and polls the feed every 300000 ms; both timers
// are on the app clock. An answer that is not the expected JSON is dropped.
#include "DropboxEvent.h"
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "ui/EventTarget.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace exhibits {

class Dropbox : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "meeting.Dropbox";
    static constexpr int kAuthRetryMs = 5000;
    static constexpr int kChangesMs = 300000;

    using Dispatcher = ui::EventTarget<DropboxEvent>;

    // ---- class-wide ----
    static Dispatcher &dispatcher();
    static QString requestedPreviewURL();
    static QString requestedDownloadURL();
    static void getFilePreviewURL(const QString &path, const QString &owner);
    static void getFileDownloadURL(const QString &path, const QString &owner);
    // Folders first ("is_dir" descending, as numbers), then "filename" without letter case.
    static void sortListByDirAndFileName(QList<amf::Value> &list);
    static int getDropboxRootIndexID(const QList<amf::Value> &list, const QString &owner);
    static void resetClassState(); // the addresses back to "" (tests)

    // ---- one cloud account ----
    Dropbox(const QString &accountEmail, const QString &userName, const QString &folderType, QObject *parent = nullptr);
    ~Dropbox() override;

    void checkDboxAuth();
    void getDropboxChanges();
    void getDropboxFolder(const QString &path = QStringLiteral("/"));
    void disconnect();

    bool hasAuth() const { return m_hasAuth; }
    QString authURL() const { return m_authUrl; }
    // The root folder item with the whole tree below it.
    amf::Value rootContent() const;
    const amf::Value &requestedFolderContent() const { return m_folderContent; }
    QString cursor() const { return m_cursor; }

    // An instance's subscriptions go to the class-wide dispatcher.
    Dispatcher::ListenerId addEventListener(const QString &type, const QObject *context, Dispatcher::Handler handler)
    {
        return dispatcher().addEventListener(type, context, std::move(handler));
    }

private:
    void authAnswered(const amf::Value &answer);
    void fetchRoot();
    void rootAnswered(const amf::Value &answer);
    void changesAnswered(const amf::Value &answer);
    amf::Value makeItem(const QString &path, bool isDir, double bytes) const;
    QList<amf::Value> &listFor(const QString &path);
    amf::Value assemble(const amf::Value &item, int depth) const;
    static void announce(const QString &type);

    QString m_email, m_userName, m_folderType;
    bool m_hasAuth = false;
    QString m_authUrl;
    bool m_authUrlKnown = false;
    bool m_hasRoot = false;
    QList<amf::Value> m_top;                     // the root's children
    QHash<QString, QList<amf::Value>> m_folders; // folder path -> its children
    amf::Value m_folderContent;
    QString m_cursor;
    clk::Timer m_authTimer;
    clk::Timer m_changesTimer;
};

} // namespace exhibits
