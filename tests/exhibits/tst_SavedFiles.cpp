// The saved-exhibit store against the file-storage peer over TLS on
// loopback: an uploaded PDF split by pdftoppm, saved page by page; the
// refusals (already saved, store full, 200 files, broken pages, hostile
// names and indexes), with what is left on disk checked each time.
#include "ExhibitPeer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "exhibits/ExhibitFileTransfer.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/FileStorageAddresses.h"
#include "exhibits/SavedFiles.h"
#include "exhibits/SavedFilesIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

using amf::Value;
using Fault = testpeer::FileStorageService::Fault;

namespace {

const QString kKey = QStringLiteral("k1");

struct Watch {
    QList<Value> downloaded;
    int cancelled = 0;
    QStringList errors;
    void on(SavedFiles &store, QObject *context)
    {
        store.setErrorPresenter([this](const QString &text) { errors << text; });
        store.addEventListener(SavedFiles::FILE_DOWNLOADED, context, [this](const SavedFilesEvent &e) { downloaded << e.data; });
        store.addEventListener(SavedFiles::CANCEL_STORE, context, [this](const SavedFilesEvent &) { ++cancelled; });
    }
    bool waitForEnd(int before = 0) const
    {
        return QTest::qWaitFor([&] { return downloaded.size() + cancelled > before; }, 20000);
    }
};

// The browser's queue for an exhibit: the PDF first, then each page.
void queueExhibit(SavedFiles &store, const FileStorageAddresses &addresses, const Value &record)
{
    const int pages = ExhibitRecord::pageCount(record);
    if (ExhibitRecord::isPdf(ExhibitRecord::fileName(record))) {
        store.addToQueue(Value::record({{"s_URL", addresses.download(record)},
                                        {"s_UniqueName", ExhibitRecord::pageFileName(record, 0)},
                                        {"i_Page", 0},
                                        {"meta", record}}));
    }
    for (int n = 1; n <= pages; ++n) {
        store.addToQueue(Value::record({{"s_URL", addresses.preview(record, n)},
                                        {"s_UniqueName", ExhibitRecord::pageFileName(record, n)},
                                        {"i_Page", n},
                                        {"meta", record}}));
    }
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

Value onDisk(const QString &root)
{
    QFile f(root + QStringLiteral("/ExhibitFiles.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto v = amf::decodeAmf3(f.readAll());
    return v ? *v : Value();
}

} // namespace

class TestSavedFiles : public QObject {
    Q_OBJECT
private slots:
    void uploadSplitAndSave();
    void brokenPageLeavesNothing_data();
    void brokenPageLeavesNothing();
    void storeFullAndFileLimit();
    void hostileNamesAreRefused();
    void hostileIndexIsContained();
    void entriesAndIds();
};

void TestSavedFiles::uploadSplitAndSave()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    peer.service.setDepositionKey(kKey);
    peer.service.setNextFileId(42);
    const QString pdfPath = peer.dir.filePath(QStringLiteral("Contract.pdf"));
    {
        QFile f(pdfPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ExhibitPeer::pdf(5));
    }
    peer.dialogs.picks = {pdfPath};

    ExhibitFileTransfer client;
    client.setFileProtocol(QStringLiteral("https"));
    client.setFileDomain(peer.service.domain());
    client.setSplitStatusPort(peer.service.statusPort());
    client.setDskey(kKey);
    QStringList events;
    QList<qint64> progress;
    for (const QString &type : {ExhibitFileTransfer::FILE_UPLOAD_BEGIN, ExhibitFileTransfer::FILE_UPLOAD_SUCCESS,
                                ExhibitFileTransfer::FILE_UPLOAD_ERROR, ExhibitFileTransfer::FILE_UPLOAD_COMPLETE,
                                ExhibitFileTransfer::FILE_SPLIT_COMPLETE, ExhibitFileTransfer::FILE_SPLIT_ERROR}) {
        client.addEventListener(type, this, [&events, type](const FileTransferEvent &) { events << type; });
    }
    client.addEventListener(ExhibitFileTransfer::FILE_SPLIT_PROGRESS, this, [&](const FileTransferEvent &e) {
        QCOMPARE(e.bytesTotal, qint64(100));
        progress << e.bytesLoaded;
    });
    // The split starts with the upload's answer: follow it from then on.
    client.addEventListener(ExhibitFileTransfer::FILE_UPLOAD_SUCCESS, this, [&](const FileTransferEvent &) {
        client.monitorFileSplitStatus(42);
    });
    client.uploadFiles();
    QVERIFY(QTest::qWaitFor([&] { return events.contains(ExhibitFileTransfer::FILE_SPLIT_COMPLETE) || events.contains(ExhibitFileTransfer::FILE_SPLIT_ERROR)
                                         || events.contains(ExhibitFileTransfer::FILE_UPLOAD_ERROR); }, 30000));
    QCOMPARE(events, (QStringList{ExhibitFileTransfer::FILE_UPLOAD_BEGIN, ExhibitFileTransfer::FILE_UPLOAD_SUCCESS,
                                  ExhibitFileTransfer::FILE_UPLOAD_COMPLETE, ExhibitFileTransfer::FILE_SPLIT_COMPLETE}));
    QCOMPARE(client.resultMessage(), QStringLiteral("OK:42 received"));
    qInfo() << "split progress" << progress;
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), qint64(100));
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    // The upload went as "uploadNow" with the key, over TLS.
    const auto upload = peer.service.received().first();
    QVERIFY(upload.tls);
    QCOMPARE(upload.form.value(0).second, QStringLiteral("uploadNow"));
    QCOMPARE(upload.form.value(1), (QPair<QString, QString>{QStringLiteral("dskey"), kKey}));
    QCOMPARE(upload.fileName, QStringLiteral("Contract.pdf"));

    // Saving it: the PDF and its five pages, one entry.
    const Value record = peer.service.record(42);
    QCOMPARE(ExhibitRecord::pageCount(record), 5);
    SavedFiles store{storage::Storage(peer.root())};
    Watch watch;
    watch.on(store, this);
    const FileStorageAddresses addresses(peer.service.baseUrl(), kKey);
    store.cleanupFailedDownloads(record.get(u"XF_ID"));
    queueExhibit(store, addresses, record);
    store.beginDownload();
    QVERIFY(watch.waitForEnd());
    QCOMPARE(watch.errors, QStringList());
    QCOMPARE(watch.downloaded.size(), 1);
    QCOMPARE(watch.downloaded[0].get(u"s_SavedID").toString(), QStringLiteral("Depo_1"));
    QCOMPARE(watch.downloaded[0].get(u"XF_ID").toInt(), 42);
    QCOMPARE(filesIn(peer.root() + QStringLiteral("/ExhibitFiles")),
             (QStringList{"42_0.pdf", "42_1.png", "42_2.png", "42_3.png", "42_4.png", "42_5.png"}));
    const auto *stored = peer.service.file(42);
    QFile page3(peer.root() + QStringLiteral("/ExhibitFiles/42_3.png"));
    QVERIFY(page3.open(QIODevice::ReadOnly));
    QCOMPARE(page3.readAll(), stored->pages[2]);

    const Value index = onDisk(peer.root());
    QCOMPARE(index.get(u"list").size(), 1);
    QCOMPARE(index.get(u"list").at(0).toString(), QStringLiteral("Depo_1"));
    QStringList paths;
    for (const Value &p : index.get(u"data").get(u"Depo_1").items())
        paths << p.toString();
    QCOMPARE(paths, (QStringList{"ExhibitFiles/42_1.png", "ExhibitFiles/42_2.png", "ExhibitFiles/42_3.png", "ExhibitFiles/42_4.png",
                                 "ExhibitFiles/42_5.png", "ExhibitFiles/42_0.pdf"}));
    const Value meta = index.get(u"meta").get(u"Depo_1");
    QCOMPARE(meta.get(u"pages").toInt(), 5);
    QCOMPARE(meta.get(u"title").toString(), QStringLiteral("Contract.pdf"));
    qint64 sum = stored->bytes.size();
    for (const QByteArray &p : stored->pages)
        sum += p.size();
    QCOMPARE(qint64(meta.get(u"size").toDouble()), sum);
    QCOMPARE(index.get(u"nextID").toInt(), 2);
    QVERIFY(store.isPageDownloaded(addresses.preview(record, 5)));
    QCOMPARE(store.readFilePath(QStringLiteral("Depo_1"), 6), QStringLiteral("ExhibitFiles/42_0.pdf"));

    // Sharing offers the PDF.
    QString sharedPath, sharedType;
    store.setSharer([&](const QString &path, const QString &, const QString &type, const QRect &) {
        sharedPath = path;
        sharedType = type;
    });
    store.shareFile(QStringLiteral("Depo_1"));
    QCOMPARE(sharedType, QStringLiteral("application/pdf"));
    QVERIFY(sharedPath.endsWith(QStringLiteral("/ExhibitFiles/42_0.pdf")));

    // A second save of the same exhibit is refused before anything is fetched.
    peer.service.clearReceived();
    store.cleanupFailedDownloads(record.get(u"XF_ID"));
    queueExhibit(store, addresses, record);
    store.beginDownload();
    QCOMPARE(watch.cancelled, 1);
    QCOMPARE(watch.errors, QStringList{SavedFiles::ALREADY_SAVED});
    QCOMPARE(peer.service.received().size(), 0);
    QCOMPARE(filesIn(peer.root() + QStringLiteral("/ExhibitFiles")).size(), 6);
}

void TestSavedFiles::brokenPageLeavesNothing_data()
{
    QTest::addColumn<int>("fault");
    QTest::addRow("an error status") << int(Fault::ErrorStatus);
    QTest::addRow("a short body") << int(Fault::ShortBody);
    QTest::addRow("a wrong type") << int(Fault::WrongType);
    QTest::addRow("an answer that never ends") << int(Fault::NeverEnding);
}

void TestSavedFiles::brokenPageLeavesNothing()
{
    QFETCH(int, fault);
    ExhibitPeer peer;
    QVERIFY(peer.start());
    const QList<QByteArray> pages{ExhibitPeer::png(300, 400, Qt::red), ExhibitPeer::png(300, 400, Qt::green),
                                  ExhibitPeer::png(300, 400, Qt::blue)};
    const qint64 id = peer.service.addSplitFile(QStringLiteral("scan.pdf"), ExhibitPeer::pdf(1), pages);
    peer.service.scriptFault(QStringLiteral("preview"), 2, Fault(fault));
    const qint64 other = peer.service.addSplitFile(QStringLiteral("photo.JPG"), pages[0], {pages[0]});

    SavedFiles store{storage::Storage(peer.root())};
    store.setStallTimeoutMs(500);
    Watch watch;
    watch.on(store, this);
    const FileStorageAddresses addresses(peer.service.baseUrl(), kKey);
    queueExhibit(store, addresses, peer.service.record(id));
    queueExhibit(store, addresses, peer.service.record(other));
    store.beginDownload();
    QVERIFY(QTest::qWaitFor([&] { return watch.downloaded.size() == 2; }, 20000));
    // The broken exhibit is refused and leaves nothing; the next one is saved.
    QCOMPARE(watch.downloaded[0].get(u"s_SavedID").toString(), SavedFiles::ERROR_ID);
    QCOMPARE(watch.downloaded[0].get(u"XF_ID").toInt(), int(id));
    QCOMPARE(watch.errors.size(), 1);
    QVERIFY(watch.errors[0].startsWith(QStringLiteral("This file could not be saved: ")));
    QCOMPARE(watch.downloaded[1].get(u"s_SavedID").toString(), QStringLiteral("Depo_1"));
    QCOMPARE(filesIn(peer.root() + QStringLiteral("/ExhibitFiles")), QStringList{QStringLiteral("%1_1.JPG").arg(other)});
    QCOMPARE(onDisk(peer.root()).get(u"list").size(), 1);
    // Page 3 of the broken exhibit was never asked for.
    for (const auto &r : peer.service.received())
        QVERIFY(!(r.form.contains({QStringLiteral("page"), QStringLiteral("3")}) && r.form.contains({QStringLiteral("fid"), QString::number(id)})));
}

void TestSavedFiles::storeFullAndFileLimit()
{
    ExhibitPeer peer;
    QVERIFY(peer.start());
    const QByteArray page = ExhibitPeer::png(100, 100, Qt::black);
    const qint64 id = peer.service.addSplitFile(QStringLiteral("big.png"), page, {page});
    const FileStorageAddresses addresses(peer.service.baseUrl(), kKey);

    {
        // Declared 5 GB: more than the store may ever hold.
        SavedFiles store{storage::Storage(peer.root())};
        Watch watch;
        watch.on(store, this);
        Value record = peer.service.record(id);
        record.set(QStringLiteral("XF_Filesize"), Value(5.0e9));
        queueExhibit(store, addresses, record);
        store.beginDownload();
        QCOMPARE(watch.errors, QStringList{SavedFiles::STORAGE_FULL});
        QCOMPARE(watch.cancelled, 1);
        QVERIFY(!store.isFetching());
        // Without XF_Filesize it needs 1,000,000 bytes of room.
        store.setFreeSpaceProbe([] { return qint64(999999); });
        queueExhibit(store, addresses, Value::record({{"XF_ID", int(id)}, {"XFUser_Filename", "big.png"}, {"XF_Pages", 1}}));
        store.beginDownload();
        QCOMPARE(watch.cancelled, 2);
        QCOMPARE(peer.service.received().size(), 0);
    }

    // 200 entries already: the fetched page is refused when the entry is made.
    amf::Value index = SavedFilesIndex::empty();
    amf::Value list = amf::Value::list(), data = amf::Value::record(), meta = amf::Value::record();
    for (int n = 1; n <= 200; ++n) {
        const QString sid = QStringLiteral("Depo_%1").arg(n);
        list.append(amf::Value(sid));
        data.set(sid, amf::Value::list({amf::Value(QStringLiteral("ExhibitFiles/%1_1.png").arg(1000 + n))}));
        meta.set(sid, amf::Value::record({{"title", "p.png"}, {"size", 10}, {"pages", 1}}));
    }
    index.set(QStringLiteral("list"), list);
    index.set(QStringLiteral("data"), data);
    index.set(QStringLiteral("meta"), meta);
    index.set(QStringLiteral("nextID"), amf::Value(201));
    QVERIFY(storage::Storage(peer.root()).writeObject(SavedFiles::INDEX_FILE, index));
    SavedFiles store{storage::Storage(peer.root())};
    QCOMPARE(store.fileSlotsRemaining(), 0);
    Watch watch;
    watch.on(store, this);
    queueExhibit(store, addresses, peer.service.record(id));
    store.beginDownload();
    QVERIFY(watch.waitForEnd());
    QCOMPARE(watch.errors, QStringList{QStringLiteral("There are already 200 saved files. Cannot save this file.")});
    QCOMPARE(watch.downloaded[0].get(u"s_SavedID").toString(), SavedFiles::ERROR_ID);
    QCOMPARE(filesIn(peer.root() + QStringLiteral("/ExhibitFiles")), QStringList());
    QCOMPARE(onDisk(peer.root()).get(u"nextID").toInt(), 201);
}

void TestSavedFiles::hostileNamesAreRefused()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    SavedFiles store{storage::Storage(root)};
    Watch watch;
    watch.on(store, this);
    const FileStorageAddresses addresses(QStringLiteral("https://127.0.0.1:9"), kKey);
    struct Case {
        Value record;
        int page;
        QString url;
        QString name;
    };
    const Value good = Value::record({{"XF_ID", 5}, {"XFUser_Filename", "a.png"}, {"XF_Pages", 1}});
    const QList<Case> cases{
        {Value::record({{"XF_ID", "../../x"}, {"XFUser_Filename", "a.png"}, {"XF_Pages", 1}}), 1, addresses.preview(good, 1), "../../x_1.png"},
        {Value::record({{"XF_ID", 5}, {"XFUser_Filename", "x.png/../../a"}, {"XF_Pages", 1}}), 1, addresses.preview(good, 1), "5_1.png/../../a"},
        {good, 1, addresses.preview(good, 1), "../5_1.png"},
        {good, 1, QStringLiteral("file:///etc/passwd"), "5_1.png"},
        {good, 7, addresses.preview(good, 7), "5_7.png"},
    };
    int n = 0;
    for (const Case &c : cases) {
        QVERIFY(!store.addToQueue(Value::record({{"s_URL", c.url}, {"s_UniqueName", c.name}, {"i_Page", c.page}, {"meta", c.record}})));
        QCOMPARE(watch.cancelled, ++n);
    }
    store.beginDownload();
    QVERIFY(!store.isFetching());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("root")});
    QCOMPARE(filesIn(root + QStringLiteral("/ExhibitFiles")), QStringList());
}

void TestSavedFiles::hostileIndexIsContained()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/ExhibitFiles"));
    QFile outside(dir.filePath(QStringLiteral("keep.png")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    QFile inside(root + QStringLiteral("/ExhibitFiles/7_1.png"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("page");
    inside.close();
    const amf::Value index = amf::Value::record(
        {{"list", amf::Value::list({"Depo_1", "../Depo_2"})},
         {"data", amf::Value::record({{"Depo_1", amf::Value::list({"ExhibitFiles/7_1.png", "../keep.png", "ExhibitFiles/../../keep.png", "/etc/passwd"})}})},
         {"meta", amf::Value::record({{"Depo_1", amf::Value::record({{"title", "x.png"}, {"pages", 4}, {"XF_ID", 7}})}})},
         {"nextID", 2}});
    QVERIFY(storage::Storage(root).writeObject(SavedFiles::INDEX_FILE, index));
    SavedFiles store{storage::Storage(root)};
    QVERIFY(!store.loadProblems().isEmpty());
    QCOMPARE(store.fileList().size(), 1);
    QCOMPARE(store.readFilePath(QStringLiteral("Depo_1"), 1), QStringLiteral("ExhibitFiles/7_1.png"));
    for (int n = 2; n <= 4; ++n)
        QCOMPARE(store.readFilePath(QStringLiteral("Depo_1"), n), QString());
    QVERIFY(store.deleteFileReference(QStringLiteral("Depo_1")));
    QVERIFY(!inside.exists());
    QVERIFY(outside.exists());
    QVERIFY(!store.deleteFileReference(QStringLiteral("Depo_1")));
}

void TestSavedFiles::entriesAndIds()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    {
        SavedFiles store{storage::Storage(root)};
        // Nothing saved yet: the index is empty and first written by the first file.
        QVERIFY(store.fileList().isEmpty());
        QVERIFY(store.loadProblems().isEmpty());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/ExhibitFiles.dat")));
        QCOMPARE(store.createFile(QStringLiteral("a.png"), QStringLiteral("ExhibitFiles/1_1.png"), 10, Value::record({{"XF_ID", 1}})),
                 QStringLiteral("Depo_1"));
        QVERIFY(store.deleteFileReference(QStringLiteral("Depo_1")));
        QCOMPARE(store.createFile(QStringLiteral("b.JPG"), QStringLiteral("ExhibitFiles/2_1.JPG"), qint64(3000000000), Value::record()),
                 QStringLiteral("Depo_2"));
        QCOMPARE(store.spaceAvailable(), qint64(0));
        QCOMPARE(store.createFile(QStringLiteral("c.png"), QStringLiteral("ExhibitFiles/3_1.png"), 1, Value::record()), SavedFiles::ERROR_ID);
    }
    // Read back in a new run: the 64-bit size survives; a wipe starts at 1 again.
    SavedFiles store{storage::Storage(root)};
    QCOMPARE(qint64(store.getFileMeta(QStringLiteral("Depo_2")).get(u"size").toDouble()), qint64(3000000000));
    QCOMPARE(store.getFileMeta(QStringLiteral("Depo_1")), Value::record());
    QFile leftover(root + QStringLiteral("/ExhibitFiles/9_1.png"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    store.wipeAllData();
    QVERIFY(!leftover.exists());
    QVERIFY(QDir(root + QStringLiteral("/ExhibitFiles")).exists());
    QCOMPARE(store.createFile(QStringLiteral("d.png"), QStringLiteral("ExhibitFiles/4_1.png"), 1, Value::record()), QStringLiteral("Depo_1"));
}

QTEST_MAIN(TestSavedFiles)
#include "tst_SavedFiles.moc"
