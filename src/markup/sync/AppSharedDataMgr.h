#pragma once
// The sync manager of the live exhibit panel: SharedDataMgrBase with the page
// images loaded from the account's data server (PageImageLoader), and the
// rule that names an exhibit's markup object after its file name.
#include "SharedDataMgrBase.h"

#include <QSslConfiguration>

namespace markup {

class PageImageLoader;

class AppSharedDataMgr : public SharedDataMgrBase {
public:
    // `dataServer`: the account's data-server scheme and host, the only place
    // page images are fetched from.
    AppSharedDataMgr(Whiteboard *canvas, rtmp::Connection *connection, const QString &objectName,
                     const QString &dataServer, bool logChanges = false, double startPage = 1);
    ~AppSharedDataMgr() override;

    // The object name of an exhibit's markup: 15 characters to "_", then "_v2".
    static QString getSafeSharedObjectName(const QString &fileName);

    void setBackgroundImage(const QString &url);
    void removeBackgroundImage() { handleBackgroundImageChange(QString()); }
    void setTlsConfiguration(const QSslConfiguration &tls);
    QString requestedBackgroundURL() const { return m_requestedUrl; }

    // When two exhibits' names map to one object: page records left by an
    // exhibit of another hash are rewritten for this one (page_1's address
    // names its hash). Returns whether the records were rewritten.
    bool adoptPageRecords(const QString &fileHash, const QVariantList &pages);

protected:
    void handleBackgroundImageChange(const QString &url) override;
    void removeSharedObjectListeners() override;
    // Only an address the page image loader would fetch; one without a
    // scheme takes the data server's.
    QString exportImageAddress(const QString &stored) const override;

private:
    std::unique_ptr<PageImageLoader> m_loader;
    QString m_requestedUrl;
};

} // namespace markup
