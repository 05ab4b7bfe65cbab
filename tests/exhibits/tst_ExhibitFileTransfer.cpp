// The file-storage client against the file-storage peer over TLS on
// loopback: its settings and domain guard, delete, render, redo, download,
// the split status and uploads, with the outcomes the client reports.
#include "ExhibitPeer.h"
#include "exhibits/ExhibitFileTransfer.h"

#include <QFile>

using Fault = testpeer::FileStorageService::Fault;
using T = ExhibitFileTransfer;

namespace {

// The event types whose exact order the tests compare. FILE_PROGRESS is left out on purpose: how
// many of those arrive depends on how the body is split up in transit, so a comparison of the
// whole list would not be stable with it.
const QStringList kAll{T::FILE_DOMAIN_MISSING, T::FILE_DOWNLOAD_IN_PROGRESS, T::FILE_DOWNLOAD_BEGIN, T::FILE_DOWNLOAD_COMPLETE,
                       T::FILE_DOWNLOAD_CANCEL, T::FILE_DOWNLOAD_ERROR, T::FILE_UPLOAD_IN_PROGRESS, T::MAX_UPLOAD_BATCH_EXCEEDED,
                       T::FILE_UPLOAD_READY, T::MAX_UPLOAD_SIZE_EXCEEDED, T::FILE_UPLOAD_BEGIN, T::FILE_UPLOAD_SUCCESS,
                       T::FILE_UPLOAD_ERROR, T::FILE_UPLOAD_COMPLETE, T::FILE_UPLOAD_CANCEL, T::FILE_DELETE_SUCCESS,
                       T::FILE_DELETE_ERROR, T::FILE_RENDER_IN_PROGRESS, T::FILE_RENDER_SUCCESS, T::FILE_RENDER_ERROR,
                       T::FILE_RENDER_CANCEL, T::FILE_REDO_COMPLETE, T::FILE_REDO_ERROR, T::FILE_SPLIT_COMPLETE, T::FILE_SPLIT_ERROR};

// Writes down the type of each event in the order the client reports it. The listeners keep a
// pointer to this object, so it must not be copied or moved once on() has run.
struct Recorder {
    QStringList events;
    void on(ExhibitFileTransfer &client, QObject *context)
    {
        for (const QString &type : kAll)
            client.addEventListener(type, context, [this, type](const FileTransferEvent &) { events << type; });
    }
    // Returns at once when the type is already in the list, so a test that waits for the same type
    // a second time has to clear events first. Otherwise it gives up after 20 seconds and returns
    // false.
    bool waitFor(const QString &type) const { return QTest::qWaitFor([&] { return events.contains(type); }, 20000); }
};

// Aims the client at the loopback peer. The split status has a port of its own because that
// request goes out without TLS even when the protocol is https.
void point(ExhibitFileTransfer &client, const ExhibitPeer &peer)
{
    client.setFileProtocol(QStringLiteral("https"));
    client.setFileDomain(peer.service.domain());
    client.setSplitStatusPort(peer.service.statusPort());
    client.setDskey(QStringLiteral("k1"));
}

// Makes a file of exactly the given size in the peer's directory and returns its path. Only name
// and size matter to the upload tests, so the content is plain filler even for a .png. The file is
// closed, and so flushed, when f goes out of scope, before the caller uses the path.
QString writeFile(const ExhibitPeer &peer, const QString &name, qsizetype bytes)
{
    QFile f(peer.dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(bytes, 'x'));
    return f.fileName();
}

} // namespace

// Each test that talks to a peer starts its own peer and client, so scripted faults, keys and
// recorded requests do not carry over from one test to the next.
class TestExhibitFileTransfer : public QObject {
    Q_OBJECT
private slots:
    void settings();
    void domainGuard();
    void renderAndDelete();
    void download();
    void splitStatusEndsEarly();
    void uploads();
};

// Needs no peer, since it reads only the defaults and the URLs built from them. With no protocol
// and no key set, the URLs start with http.
void TestExhibitFileTransfer::settings()
{
    ExhibitFileTransfer client;
    client.setFileDomain(QStringLiteral("files.example"));
    QCOMPARE(client.transferFileURL(), QStringLiteral("http://files.example/nstorage/index.php"));
    QCOMPARE(client.exhibitFileURL(), QStringLiteral("http://files.example/nstorage/exhibitImage.php"));
    client.setFileDirectory(QStringLiteral("other"));
    // An empty directory does not stay empty: it brings back the default, nstorage, in place of
    // the "other" set just before.
    client.setFileDirectory(QString());
    QCOMPARE(client.fileDirectory(), QStringLiteral("nstorage"));
    QVERIFY(!client.dskey());
    QCOMPARE(client.maxUploadBatchSize(), 1);
    // The label divides by 1024 and keeps two significant digits: 1000000 / 1024 is 976.56, shown
    // as 9.8e+2.
    QCOMPARE(T::getFileSizeLabel(1000000), QStringLiteral("9.8e+2 KB"));
    QCOMPARE(T::supportedFileTypes().size(), 3);
    QCOMPARE(T::supportedFileTypes()[1], (FileDialogs::Filter{QStringLiteral("PDF (*.pdf)"), QStringLiteral("*.pdf")}));
}

void TestExhibitFileTransfer::domainGuard()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    ExhibitFileTransfer client;
    Recorder r;
    r.on(client, this);
    client.downloadFile(1, QStringLiteral("a.pdf"));
    client.deleteFile(1);
    client.renderFile(QStringLiteral("<html/>"), QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("pdf"));
    client.redoFileSplit(1);
    client.monitorFileSplitStatus(1);
    client.uploadFiles();
    // The three cancels have nothing to stop and must add no event, neither a cancel nor a missing
    // domain. That leaves exactly six events, one for each of the six requests above.
    client.cancelRender();
    client.cancelDownload();
    client.cancelUploads();
    // Gives events that are delivered late the chance to show up, so that one too many fails the
    // comparison.
    QTest::qWait(50);
    QCOMPARE(r.events, QStringList(6, T::FILE_DOMAIN_MISSING));
    QVERIFY(!client.isRendering());
}

void TestExhibitFileTransfer::renderAndDelete()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    peer.service.setDepositionKey(QStringLiteral("k1"));
    const qint64 id = peer.service.addFile(QStringLiteral("a.png"), ExhibitPeer::png(10, 10, Qt::red));
    ExhibitFileTransfer client;
    point(client, peer);
    Recorder r;
    r.on(client, this);
    // Starts as true so that the check below passes only if the listener really ran and found the
    // client idle. The rendering state has to be cleared before the success is reported.
    bool renderingInListener = true;
    client.addEventListener(T::FILE_RENDER_SUCCESS, this, [&](const FileTransferEvent &) { renderingInListener = client.isRendering(); });

    client.renderFile(QStringLiteral("<p>marked & up</p>"), QStringLiteral("m7"), QString::number(id), QStringLiteral("Exhibit 1"),
                      QStringLiteral("png"));
    QVERIFY(client.isRendering());
    // A second render while the first is running is refused, not queued. The refusal is recorded
    // ahead of the first one's success, and the peer sees a single render.
    client.renderFile(QStringLiteral("x"), QStringLiteral("m7"), QString::number(id), QStringLiteral("again"), QStringLiteral("png"));
    QVERIFY(r.waitFor(T::FILE_RENDER_SUCCESS));
    QCOMPARE(r.events, (QStringList{T::FILE_RENDER_IN_PROGRESS, T::FILE_RENDER_SUCCESS}));
    QVERIFY(!renderingInListener);
    QCOMPARE(client.resultMessage(), QStringLiteral("Render Success: OK. Rendering Exhibit 1"));
    QCOMPARE(peer.service.renders().size(), 1);
    const auto fields = peer.service.renders()[0];
    // Compares names, values and order together. The markup in source must arrive unchanged, with
    // its angle brackets and ampersand intact.
    QCOMPARE(fields, (QList<QPair<QString, QString>>{{"action", "render"}, {"source", "<p>marked & up</p>"}, {"mtgid", "m7"},
                                                     {"xfid", QString::number(id)}, {"filename", "Exhibit 1"}, {"ext", "png"}}));
    QVERIFY(peer.service.received().last().tls);

    // An answer that is not the success form fails, with the answer as the text.
    r.events.clear();
    peer.service.scriptFault(QStringLiteral("render"), -1, Fault::WrongType);
    client.renderFile(QStringLiteral("x"), QStringLiteral("m7"), QString::number(id), QStringLiteral("b"), QStringLiteral("png"));
    QVERIFY(r.waitFor(T::FILE_RENDER_ERROR));
    QCOMPARE(client.errorMessage(), QStringLiteral("<html><body>Please log in</body></html>"));
    // An error status fails with the failure text, no body searched.
    peer.service.scriptFault(QStringLiteral("render"), -1, Fault::ErrorStatus);
    // The earlier FILE_RENDER_ERROR is still in the list. Without this clear the next wait would
    // end at once and the old error text would be checked.
    r.events.clear();
    client.renderFile(QStringLiteral("x"), QStringLiteral("m7"), QString::number(id), QStringLiteral("b"), QStringLiteral("png"));
    QVERIFY(r.waitFor(T::FILE_RENDER_ERROR));
    QVERIFY(client.errorMessage().contains(QStringLiteral("500")));

    // Delete: the success form, then an unknown file.
    r.events.clear();
    client.deleteFile(id);
    QVERIFY(r.waitFor(T::FILE_DELETE_SUCCESS));
    QCOMPARE(client.resultMessage(), QStringLiteral("Delete Success: OK. File deleted."));
    QVERIFY(!peer.service.file(id));
    // The file is gone from the peer by now, so the same id must be reported as an error and not
    // as a second success.
    client.deleteFile(id);
    QVERIFY(r.waitFor(T::FILE_DELETE_ERROR));

    // Redo carries only the action and the id, even with a key set.
    r.events.clear();
    const qint64 other = peer.service.addFile(QStringLiteral("b.png"), ExhibitPeer::png(10, 10, Qt::red));
    client.redoFileSplit(other);
    QVERIFY(r.waitFor(T::FILE_REDO_COMPLETE));
    QCOMPARE(peer.service.received().last().form.size(), 2);
}

void TestExhibitFileTransfer::download()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    peer.service.setDepositionKey(QStringLiteral("k1"));
    const QByteArray pdf = ExhibitPeer::pdf(2);
    const qint64 id = peer.service.addSplitFile(QStringLiteral("c.pdf"), pdf, {});
    ExhibitFileTransfer client;
    point(client, peer);
    // An http protocol with a key is raised to https.
    client.setFileProtocol(QStringLiteral("http"));
    Recorder r;
    r.on(client, this);
    QList<qint64> progress;
    // Progress is collected apart from the recorder, which does not listen for it. bytesLoaded is
    // a running total, so the last value must equal the size of the whole file.
    client.addEventListener(T::FILE_PROGRESS, this, [&](const FileTransferEvent &e) { progress << e.bytesLoaded; });

    // The path the save dialog will answer with. An empty one stands for a dismissed dialog, as
    // used further down.
    peer.dialogs.saveAs = peer.dir.filePath(QStringLiteral("out.pdf"));
    client.downloadFile(id, QStringLiteral("c.pdf"));
    QVERIFY(!client.isDownloading()); // the choice is still open
    QVERIFY(r.waitFor(T::FILE_DOWNLOAD_COMPLETE));
    QCOMPARE(r.events, (QStringList{T::FILE_DOWNLOAD_BEGIN, T::FILE_DOWNLOAD_COMPLETE}));
    QCOMPARE(progress.last(), qint64(pdf.size()));
    QFile out(peer.dialogs.saveAs);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), pdf);
    QVERIFY(peer.service.received().last().tls);

    // Dismissed: cancel. A short body: an error, and the chosen file is not made.
    r.events.clear();
    peer.dialogs.saveAs.clear();
    client.downloadFile(id, QStringLiteral("c.pdf"));
    QVERIFY(r.waitFor(T::FILE_DOWNLOAD_CANCEL));
    r.events.clear();
    peer.service.scriptFault(QStringLiteral("download"), -1, Fault::ShortBody);
    // A new name is needed here: out.pdf already exists from the first download, so the check that
    // no file was made would fail on it.
    peer.dialogs.saveAs = peer.dir.filePath(QStringLiteral("short.pdf"));
    client.downloadFile(id, QStringLiteral("c.pdf"));
    QVERIFY(r.waitFor(T::FILE_DOWNLOAD_ERROR));
    QVERIFY(!QFile::exists(peer.dialogs.saveAs));
    QVERIFY(!client.isDownloading());
}

void TestExhibitFileTransfer::splitStatusEndsEarly()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    // Added with addFile and not addSplitFile, so the pages are not ready beforehand and the
    // status connection can break off before the split is reported as done.
    const qint64 id = peer.service.addFile(QStringLiteral("d.pdf"), ExhibitPeer::pdf(3));
    peer.service.scriptFault(QStringLiteral("livestat"), -1, Fault::EarlyClose);
    ExhibitFileTransfer client;
    point(client, peer);
    Recorder r;
    r.on(client, this);
    client.monitorFileSplitStatus(id);
    QVERIFY(r.waitFor(T::FILE_SPLIT_ERROR));
    QVERIFY(!r.events.contains(T::FILE_SPLIT_COMPLETE));
    // The request is the plain one, with no key.
    const auto asked = peer.service.received().last();
    // point() set https and a key, yet neither may reach the status request: it is unencrypted and
    // its form holds the file id alone.
    QVERIFY(!asked.tls);
    QCOMPARE(asked.form, (QList<QPair<QString, QString>>{{"fid", QString::number(id)}}));
}

void TestExhibitFileTransfer::uploads()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    peer.service.setSessionId(QStringLiteral("s9"));
    ExhibitFileTransfer client;
    point(client, peer);
    // With this queue and a session id, an upload identifies itself by PHPSESSID. The key that
    // point() set must then stay out of the form, which the loop over the sent requests checks.
    client.setUseStandardUploadQueue(true);
    client.setSessionID(QStringLiteral("s9"));
    Recorder r;
    r.on(client, this);
    // The sizes are chosen around the later limit of 4000: 1000 and 2000 pass, 5000 does not.
    peer.dialogs.picks = {writeFile(peer, QStringLiteral("a.png"), 1000), writeFile(peer, QStringLiteral("b.png"), 5000),
                          writeFile(peer, QStringLiteral("c.jpg"), 2000)};

    // Three files against the default batch of one: refused, nothing starts.
    client.uploadFiles();
    QVERIFY(r.waitFor(T::MAX_UPLOAD_BATCH_EXCEEDED));
    // The error text is the number of files picked, not a sentence.
    QCOMPARE(client.errorMessage(), QStringLiteral("3"));
    QVERIFY(peer.service.received().isEmpty());
    client.cancelUploads();
    QCOMPARE(r.events.last(), T::FILE_UPLOAD_CANCEL);

    // A batch of three, one above the size limit, one declined by its options.
    client.setMaxUploadBatchSize(3);
    client.setMaxUploadFileSize(4000);
    r.events.clear();
    // With false the picks are held back after FILE_UPLOAD_READY until beginUpload() is called,
    // which leaves room to pass options for each file.
    client.uploadFiles(false);
    QVERIFY(r.waitFor(T::FILE_UPLOAD_READY));
    QVERIFY(client.unhandledUploads());
    // The c.jpg record is matched although its size is given as text. The second record names no
    // picked file and stays in the list. a.png has no record at all and is still uploaded, under
    // no special options.
    QList<QVariantMap> options{{{"name", "c.jpg"}, {"size", "2000"}, {"saveAs", "Photo 1.jpg"}, {"tags", "t1"}},
                               {{"name", "nowhere.png"}, {"size", 1}}};
    client.beginUpload(&options);
    QCOMPARE(options.size(), 1); // the matched record is taken out
    QVERIFY(r.waitFor(T::FILE_UPLOAD_COMPLETE));
    // Of the three picks, b.png with 5000 bytes is turned away and a.png and c.jpg succeed. One
    // file over the limit does not stop the rest of the batch.
    QCOMPARE(r.events.count(T::MAX_UPLOAD_SIZE_EXCEEDED), 1);
    QCOMPARE(r.events.count(T::FILE_UPLOAD_SUCCESS), 2);
    QCOMPARE(r.events.last(), T::FILE_UPLOAD_COMPLETE);
    QVERIFY(!client.isUploading());
    QVERIFY(!client.activeFile());
    const auto sent = peer.service.received();
    QCOMPARE(sent.size(), 2);
    for (const auto &s : sent) {
        QVERIFY(s.tls);
        QCOMPARE(s.form.value(0).second, QStringLiteral("upload"));
        QCOMPARE(s.form.value(1), (QPair<QString, QString>{"PHPSESSID", "s9"}));
        QVERIFY(!s.form.contains({QStringLiteral("dskey"), QStringLiteral("k1")}));
    }
    // Finds the photo by its file name, so the test does not depend on which of the two uploads
    // the peer received first.
    const auto photo = sent[0].fileName == u"c.jpg" ? sent[0] : sent[1];
    QVERIFY(photo.form.contains({QStringLiteral("name"), QStringLiteral("Photo 1.jpg")}));
    QVERIFY(photo.form.contains({QStringLiteral("tags"), QStringLiteral("t1")}));

    // A failing upload: complete comes before the error; an answer without an id fails.
    r.events.clear();
    // Only a.png is picked again. Its 1000 bytes are within the limits still set on the client, so
    // the request does reach the peer and meets the scripted fault.
    peer.dialogs.picks = {peer.dialogs.picks[0]};
    peer.service.scriptFault(QStringLiteral("upload"), -1, Fault::WrongType);
    client.uploadFiles();
    QVERIFY(r.waitFor(T::FILE_UPLOAD_ERROR));
    QCOMPARE(r.events.mid(r.events.size() - 2), (QStringList{T::FILE_UPLOAD_COMPLETE, T::FILE_UPLOAD_ERROR}));
    QVERIFY(!r.events.contains(T::FILE_UPLOAD_SUCCESS));

    // Start without picks.
    client.beginUpload();
    // Checked without waiting, because beginUpload() sets the error before it returns. The picks
    // of the failed upload are not kept for another try.
    QCOMPARE(client.errorMessage(), T::NO_FILES_SELECTED);
}

// The test class is declared in this source file and not in a header, so the moc output has to be
// included after it.
QTEST_MAIN(TestExhibitFileTransfer)
#include "tst_ExhibitFileTransfer.moc"
