// The file share's screens in a joined standard meeting on the test media
// server: the "fileshareData" list as a tree with its size labels, folders
// kept open when the list changes, a file downloaded over https from the
// file-storage peer (key checked) into the download folder under a name of
// our own, a suffix for a second one, a refused download leaving nothing, a
// cloud item's preview opened in the file viewer, and the download right's
// withdrawal closing the browser.
#include "FileStorageService.h"
#include "ServerSharedObject.h"
#include "StandardMeeting.h"
#include "TestGateway.h"
#include "exhibits/FileStorageTls.h"
#include "exhibits/fileshare/Dropbox.h"
#include "exhibits/fileshare/FileBrowser.h"
#include "exhibits/fileshare/FileShareScreens.h"
#include "exhibits/fileshare/FileViewer.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"

#include "ui/ActionBar.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using exhibits::FileBrowser;
using exhibits::FileViewer;
using testgateway::ScriptedAnswer;

// Records what a web view was asked to show.
class RecordingWebView : public ui::WebView {
public:
    // Static because the views are made by the factory, out of the test's reach. It gathers the
    // addresses of all views, so a test clears it before the step it wants to observe.
    static inline QList<QUrl> loaded;
    // The host widget owns the child and may delete it first; the QPointer is then null and the
    // delete in the destructor does nothing.
    explicit RecordingWebView(QWidget *host) : m_widget(new QWidget(host)) {}
    ~RecordingWebView() override { delete m_widget; }
    void load(const QUrl &url) override
    {
        m_url = url;
        loaded << url;
    }
    QUrl url() const override { return m_url; }
    void setViewport(const QRect &rect) override { m_rect = rect; }
    QRect viewport() const override { return m_rect; }
    QWidget *widget() const override { return m_widget; }

private:
    QPointer<QWidget> m_widget;
    QUrl m_url;
    QRect m_rect;
};

namespace {
// Sizes and ids are passed as doubles, the form of an AMF number. Without withChildren the record
// has no "children" key at all, which differs from a folder with an empty list.
amf::Value item(const char *name, qint64 id, qint64 size, const char *path, bool dir = false, QList<amf::Value> children = {},
                bool withChildren = false)
{
    amf::Value v = amf::Value::record({{"filename", name}, {"filesize", double(size)}, {"id", double(id)}, {"is_dir", dir ? 1 : 0},
                                       {"owner", "ann@example.com"}, {"path", path}});
    if (withChildren)
        v.set(QStringLiteral("children"), amf::Value::list(children));
    return v;
}

// Walks the tree depth first, each parent ahead of its children, and includes rows inside
// collapsed folders.
QStringList labels(QTreeWidget *tree)
{
    QStringList out;
    QTreeWidgetItemIterator it(tree);
    while (*it) {
        out << (*it)->text(0);
        ++it;
    }
    return out;
}

// Matches by prefix because a file's row text ends in its size label. The first match in tree
// order wins, and null means there is none.
QTreeWidgetItem *row(QTreeWidget *tree, const QString &startsWith)
{
    QTreeWidgetItemIterator it(tree);
    while (*it) {
        if ((*it)->text(0).startsWith(startsWith))
            return *it;
        ++it;
    }
    return nullptr;
}
} // namespace

class TestFileBrowser : public QObject {
    Q_OBJECT
    const testcert::TestCertificate &certificate()
    {
        // Made once and kept for the process: the client is told to accept this certificate's
        // authority in initTestCase, so the service has to present the same one later. A fresh
        // certificate per call would break the handshake.
        static const auto c = testcert::TestCertificate::make();
        return *c;
    }

private slots:
    void initTestCase()
    {
        exhibits::registerFileShareScreens();
        // Set before a viewer is opened, so that no real web engine is started.
        ui::WebView::setFactory([](QWidget *host) { return new RecordingWebView(host); });
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates({certificate().authority});
        // Makes the handshake fail on a certificate the client cannot verify, so a finished
        // download also shows that the check passed.
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        FileStorageTls::set(tls);
    }
    void cleanupTestCase()
    {
        // The factory and the TLS settings are process-wide and are put back once all tests have
        // run.
        ui::WebView::setFactory(nullptr);
        FileStorageTls::reset();
    }

    void treeDownloadsPreviewAndWithdrawal()
    {
        QTemporaryDir downloads;
        FileBrowser::setDownloadFolder(downloads.path());
        testpeer::FileStorageService service;
        QVERIFY(service.listen(certificate()).ok());
        // The id 42 is that of the "../../.bashrc" row and "7" equals the Acc_ID set below.
        // Nothing is added for id 99, which makes the download of the "Missing" row fail.
        service.addSharedFile(42, QStringLiteral("7"), QByteArray("shared contents"));
        testgateway::TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        gateway.handle(QStringLiteral("meeting.Dropbox"), QStringLiteral("getFilePreview"), [](const remoting::RemotingRequest &r) {
            return ScriptedAnswer::value(QStringLiteral("{\"url\": \"https://preview.example/view?p=%1\"}").arg(r.arguments.value(0).toString()));
        });
        AMFRemote::setAMFEndpoint(gateway.address());

        StandardMeeting m([](FMSEndpoint &e) { e.canDownload = true; });
        // Points the download address at the local service.
        m.app->o_userSettings.set(QStringLiteral("domain"), service.domain());
        m.app->o_accountSettings.set(QStringLiteral("Acc_ID"), 7);
        // The endpoint takes up "fileshareData" as it joins, being allowed to download.
        QVERIFY(QTest::qWaitFor([&] {
            // The meeting runs on virtual time, so each poll moves the clock by 10 ms; otherwise
            // timers in the joining steps would not fire.
            m.clock.advance(10);
            auto *o = m.msApp->sharedObject(QStringLiteral("fileshareData"));
            return o && o->subscriberCount() == 1;
        }, 10000));
        mediaserver::ServerSharedObject *so = m.msApp->sharedObject(QStringLiteral("fileshareData"));
        const QList<amf::Value> list{
            item("Docs", 0, 0, "/Docs", true, {item("inner.pdf", 43, 1048576, "/Docs/inner.pdf")}, true),
            item("../../.bashrc", 42, 512, "/x"),
            item("Missing <b>file</b>", 99, 12 * 1048576, "/y"),
            item("Cloud", -1, 0, "/", true, {item("photo.jpg", -1, 100 * 1024, "/photo.jpg")}, true),
        };
        so->setSlot(QStringLiteral("list"), amf::Value::list(list));
        // The list has four entries at the top level; the files inside Docs and Cloud are not
        // counted, though they show as rows of the tree.
        QVERIFY(QTest::qWaitFor([&] { return m.ep->fileList().size() == 4; }, 5000));

        // Gives the browser a view underneath, the one it must fall back to when the right is
        // withdrawn at the end.
        m.show(QStringLiteral("Webcams"));
        m.app->navigator()->pushView(QString::fromLatin1(FileBrowser::kClassName));
        auto *browser = qobject_cast<FileBrowser *>(m.app->navigator()->activeView());
        QVERIFY(browser);
        QCOMPARE(browser->btn_CurLayout->text(), QStringLiteral("Close"));
        // Sizes show three significant digits: 1048576 bytes are 1.00 MB, 512 bytes are 0.500 KB
        // and 12 * 1048576 are 12.0 MB. Folders get no size, and the markup in a name stays as
        // plain text.
        QCOMPARE(labels(browser->availDownloads_li),
                 (QStringList{"Docs", "inner.pdf [1.00 MB]", "../../.bashrc [0.500 KB]", "Missing <b>file</b> [12.0 MB]", "Cloud",
                              "photo.jpg [100 KB]"}));

        // A folder opens and closes on a tap, and stays open when the list changes.
        QTreeWidgetItem *docs = row(browser->availDownloads_li, QStringLiteral("Docs"));
        browser->tap(docs);
        QVERIFY(docs->isExpanded());
        // Open folders are remembered by path, not by row, which is how they can be found again in
        // a changed list.
        QCOMPARE(browser->expandedItems(), QStringList{"/Docs"});
        QList<amf::Value> changed = list;
        changed.append(item("new.txt", 44, 10, "/new.txt"));
        so->setSlot(QStringLiteral("list"), amf::Value::list(changed));
        QVERIFY(QTest::qWaitFor([&] { return browser->downloadList().size() == 5; }, 5000));
        // The row is looked up again instead of using docs, so the check does not depend on the
        // old row object surviving the list change.
        QVERIFY(row(browser->availDownloads_li, QStringLiteral("Docs"))->isExpanded());
        browser->tap(row(browser->availDownloads_li, QStringLiteral("Docs")));
        QVERIFY(!row(browser->availDownloads_li, QStringLiteral("Docs"))->isExpanded());
        QVERIFY(browser->expandedItems().isEmpty());

        // A file with a climbing name lands inside the folder under its base name.
        browser->tap(row(browser->availDownloads_li, QStringLiteral("../../.bashrc")));
        QVERIFY(QTest::qWaitFor([&] { return !m.openPopups().isEmpty(); }, 10000));
        QVERIFY(m.openPopups().last()->lbl_Message->text().startsWith(QString::fromLatin1(FileBrowser::kDownloaded)));
        // Both the climbing path and the leading dot are dropped, so "../../.bashrc" is saved as
        // "bashrc", which is not a hidden file.
        QFile saved(QDir(downloads.path()).filePath(QStringLiteral("bashrc")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("shared contents"));
        // The key went with the request, over https.
        const auto received = service.received();
        QVERIFY(std::any_of(received.begin(), received.end(), [](const auto &r) { return r.path == u"/fileshare/download.php" && r.tls; }));
        // A second download of the same name gets a suffix and overwrites nothing.
        for (MessagePopup *p : m.openPopups())
            p->close();
        browser->tap(row(browser->availDownloads_li, QStringLiteral("../../.bashrc")));
        // Waits for the file itself. The suffix starts at 2, the first file counting as number
        // one.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(QDir(downloads.path()).filePath(QStringLiteral("bashrc (2)"))); }, 10000));
        // A refused download: a message and nothing left behind.
        for (MessagePopup *p : m.openPopups())
            p->close();
        // The message boxes of the earlier downloads are closed first, since the wait below ends
        // as soon as one is open and would otherwise take an old one for the refusal.
        browser->tap(row(browser->availDownloads_li, QStringLiteral("Missing")));
        QVERIFY(QTest::qWaitFor([&] { return !m.openPopups().isEmpty(); }, 10000));
        QVERIFY(m.openPopups().last()->lbl_Message->text().contains(u"could not be downloaded"));
        // Hidden files are listed too, so a partial file under a dotted name would also show up
        // here.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"bashrc", "bashrc (2)"}));
        for (MessagePopup *p : m.openPopups())
            p->close();

        // A cloud folder opens and is never previewed; a cloud file opens its preview.
        browser->tap(row(browser->availDownloads_li, QStringLiteral("Cloud")));
        QVERIFY(gateway.callsOf(QStringLiteral("getFilePreview")).isEmpty());
        // The record is shared by all views, so it is emptied to leave just what this preview
        // loads.
        RecordingWebView::loaded.clear();
        browser->tap(row(browser->availDownloads_li, QStringLiteral("photo.jpg")));
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<FileViewer *>(m.app->navigator()->activeView()); }, 10000));
        auto *viewer = qobject_cast<FileViewer *>(m.app->navigator()->activeView());
        // Checking the first call also covers the folder tapped before: had it asked for a
        // preview, a request for "/" would stand ahead of this one.
        QCOMPARE(gateway.callsOf(QStringLiteral("getFilePreview")).first().request.arguments,
                 (QList<amf::Value>{"/photo.jpg", "ann@example.com"}));
        QCOMPARE(RecordingWebView::loaded, QList<QUrl>{QUrl(QStringLiteral("https://preview.example/view?p=/photo.jpg"))});
        QVERIFY(viewer->webView());
        // The web view has a rectangle of its own, which must start below the action bar or it
        // would cover the Close button.
        QCOMPARE(viewer->webView()->viewport().top(), m.app->navigator()->actionBar()->height());
        // "Close" disposes the view and goes back to the browser.
        QPointer<ui::WebView> view = viewer->webView();
        viewer->btn_CurLayout->click();
        // Either outcome will do: the view object may be deleted already, leaving the pointer
        // null, or still exist in its disposed state.
        QVERIFY(!view || view->isDisposed());
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<FileBrowser *>(m.app->navigator()->activeView()); }, 5000));

        // The download right withdrawn: the browser closes at once.
        m.meeting->singleUpdate(m.ep->userID(), QStringLiteral("CanDownload"), 0);
        QVERIFY(QTest::qWaitFor([&] { return m.app->navigator()->activeViewName() == u"Webcams"; }, 5000));
        // Both settings are static and outlive this test, while the gateway and the folder they
        // refer to are about to be destroyed.
        AMFRemote::setAMFEndpoint({});
        FileBrowser::setDownloadFolder({});
    }

    void viewerShowsOnlyWebAddresses()
    {
        StandardMeeting m([](FMSEndpoint &e) { e.canDownload = true; });
        m.show(QStringLiteral("Webcams"));
        RecordingWebView::loaded.clear();
        // A local file, a script, inline data and an application scheme: none is a web address,
        // and each is passed in as a view parameter.
        for (const char *location : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>", "tellarion:acme/x"}) {
            m.app->navigator()->pushView(QString::fromLatin1(FileViewer::kClassName),
                                         amf::Value::record({{"location", QString::fromLatin1(location)}}));
            auto *viewer = qobject_cast<FileViewer *>(m.app->navigator()->activeView());
            QVERIFY(viewer);
            // No web view is created at all; the refusal text takes its place.
            QVERIFY(!viewer->webView());
            QCOMPARE(viewer->lbl_Message->text(), QString::fromLatin1(FileViewer::kRefused));
            // Takes the viewer off again, so each address is tried from the same starting view.
            m.app->navigator()->popView();
        }
        // Covers all four rounds at once, as the record was cleared before the loop.
        QVERIFY(RecordingWebView::loaded.isEmpty());
    }
};

// Widgets are created here, so the test needs a full QApplication.
QTEST_MAIN(TestFileBrowser)
#include "tst_FileBrowser.moc"
