// Saving a 100-page exhibit (2550x3300 PNG pages) from the file-storage peer
// over TLS on loopback through the saved-exhibit store, against curl fetching
// the same 100 pages from the same peer (one curl run, a connection per page
// as the store makes). Both report bytes per second; the store should reach
// at least 0.8 of curl's.
#include "FileStorageService.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/FileStorageAddresses.h"
#include "exhibits/FileStorageTls.h"
#include "exhibits/SavedFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {

// Also the length of curl's argument list and of the store's queue, so both sides fetch the same
// number of pages.
constexpr int kPages = 100;

// The constructor does all the set-up in order: certificate, listening, client TLS, then the
// pictures. Both benchmarks use the one instance from peer().
struct Peer {
    testcert::TestCertificate cert;
    testpeer::FileStorageService service;
    QTemporaryDir dir;
    qint64 id = 0;
    qint64 bytes = 0;
    QString caFile;

    Peer()
    {
        cert = *testcert::TestCertificate::make();
        service.listen(cert);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the list of authorities in the copied configuration, so the store's side
        // accepts the peer's certificate. Curl gets the same authority from the PEM file written
        // below.
        tls.setCaCertificates({cert.authority});
        FileStorageTls::set(tls);
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        cert.writeAuthority(caFile);
        // A scanned page: text-like strokes on white, a few kinds reused.
        QList<QByteArray> kinds;
        for (int k = 0; k < 4; ++k) {
            QImage page(2550, 3300, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            p.setPen(QPen(Qt::black, 3));
            for (int line = 0; line < 90; ++line) {
                for (int word = 0; word < 14; ++word) {
                    // The remainder staggers the words by 0 to 39 pixels, and k makes the four
                    // kinds differ. Strokes stay on the page: the last word starts at 2254 at most
                    // and is at most 129 long, ending by 2383 of 2550.
                    const int x = 200 + word * 155 + (line * 7 + word * 13 + k * 5) % 40;
                    p.drawLine(x, 250 + line * 32, x + 60 + (line * word + k) % 70, 250 + line * 32 + (word % 3));
                }
            }
            p.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            page.save(&buffer, "PNG");
            kinds << png;
        }
        QList<QByteArray> pages;
        for (int n = 0; n < kPages; ++n) {
            // Four kinds over 100 pages means each is used 25 times. Repeats are counted in full
            // in bytes, because each page is fetched separately.
            pages << kinds[n % kinds.size()];
            bytes += pages.last().size();
        }
        id = service.addSplitFile(QStringLiteral("Scan.png"), kinds[0], pages);
    }
    amf::Value record() const
    {
        amf::Value r = service.record(id);
        r.set(QStringLiteral("XFUser_Filename"), amf::Value(QStringLiteral("Scan.tif"))); // pages named n.tif, no PDF
        r.set(QStringLiteral("XF_Filesize"), amf::Value(double(bytes)));
        return r;
    }
};

// The peer runs on a thread of its own, as a server would in its own
// process: the store's event thread (like curl) only fetches.
Peer &peer()
{
    static Peer *p = [] {
        auto *thread = new QThread; // runs until the process ends
        thread->start();
        auto *context = new QObject;
        // The lambda below runs on the thread its context object lives on, so the peer's sockets
        // are created there and served by that thread's event loop.
        context->moveToThread(thread);
        Peer *made = nullptr;
        // Blocking keeps the local pointer alive and set before it is returned. The caller must be
        // on another thread, or it would wait for itself.
        QMetaObject::invokeMethod(context, [&made] { made = new Peer; }, Qt::BlockingQueuedConnection);
        return made;
    }();
    return *p;
}

void StoreSavesExhibit(benchmark::State &state)
{
    Peer &p = peer();
    const FileStorageAddresses addresses(p.service.baseUrl(), QString());
    for (auto _ : state) {
        // A new folder each round, so no earlier save is found there. Declared before the store,
        // it is removed only after the store is destroyed.
        QTemporaryDir root;
        SavedFiles store{storage::Storage(root.path())};
        store.setErrorPresenter([](const QString &text) { qWarning("%s", qPrintable(text)); });
        QEventLoop loop;
        store.addEventListener(SavedFiles::FILE_DOWNLOADED, nullptr, [&](const SavedFilesEvent &) { loop.quit(); });
        const amf::Value record = p.record();
        QElapsedTimer timer;
        timer.start();
        // Queueing is inside the measured time. Pages count from 1, and every entry carries the
        // same record.
        for (int n = 1; n <= kPages; ++n) {
            store.addToQueue(amf::Value::record({{"s_URL", addresses.preview(record, n)}, {"i_Page", n}, {"meta", record}}));
        }
        store.beginDownload();
        loop.exec();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // The hundred pages must end up as one saved exhibit, not as a hundred files.
        if (store.fileList().size() != 1)
            state.SkipWithError("the exhibit was not saved");
    }
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

void CurlFetchesPages(benchmark::State &state)
{
    Peer &p = peer();
    const FileStorageAddresses addresses(p.service.baseUrl(), QString());
    const amf::Value record = p.record();
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--cacert"), p.caFile};
    QTemporaryDir out;
    for (int n = 1; n <= kPages; ++n) {
        // After --next curl starts a new set of options for the following transfer, so the CA file
        // and --fail have to be given again for each page.
        if (n > 1)
            args << QStringLiteral("--next") << QStringLiteral("-s") << QStringLiteral("--fail") << QStringLiteral("--cacert") << p.caFile;
        args << QStringLiteral("-o") << out.filePath(QStringLiteral("%1.png").arg(n)) << addresses.preview(record, n);
    }
    for (auto _ : state) {
        QProcess curl;
        QElapsedTimer timer;
        // Curl's own process start is part of its measured time.
        timer.start();
        QEventLoop loop;
        QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
        curl.start(QStringLiteral("curl"), args);
        loop.exec();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

} // namespace

// With manual time, the rate is worked out from the times set in the loops, so drawing the pages
// in the first peer() call does not count.
BENCHMARK(StoreSavesExhibit)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CurlFetchesPages)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
