/*
 * Fetches one file over HTTP into a temporary file and gives it its final name once the whole body
 * has arrived. start() opens the file and wires up the exchange, whose signals lead to finish() or
 * fail(). m_done lets the first outcome win, so a job emits either completed or failed, and only
 * once. It is never reset, so an object serves a single download.
 */
#include "FileShareDownload.h"

#include "FileShareItem.h"
#include "exhibits/FileStorageTls.h"
#include "remoting/HttpExchange.h"
#include "shell/webservice/HostMap.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace exhibits {

FileShareDownload::FileShareDownload(const QUrl &address, const QString &folder, const QString &name, QObject *parent)
    : QObject(parent), m_address(address), m_folder(folder), m_name(name)
{
}

FileShareDownload::~FileShareDownload()
{
    // The exchange is a child object and would otherwise be deleted only after the members that
    // its callbacks use. An m_file that still exists here belongs to an unfinished download and is
    // discarded.
    m_stall.stop();
    delete m_exchange;
    if (m_file)
        m_file->cancelWriting();
}

void FileShareDownload::start()
{
    // The result is not needed: if the folder could not be made, the open below fails and reports
    // it.
    QDir().mkpath(m_folder);
    // Written under a name of its own; the real name is chosen when it is whole.
    m_file = std::make_unique<QSaveFile>(QDir(m_folder).filePath(QStringLiteral(".%1.part").arg(quintptr(this))));
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write in %1").arg(m_folder));
        return;
    }
    const QUrl target(HostMap::shared().mapAddress(m_address.toString(QUrl::FullyEncoded)));
    auto *exchange = new remoting::HttpExchange(this);
    m_exchange = exchange;
    exchange->setStreaming(true);
    exchange->setLimits(64 * 1024, kMaxBytes);
    exchange->setTlsConfiguration(FileStorageTls::configuration());
    connect(exchange, &remoting::HttpExchange::headerReceived, this, [this, exchange] {
        const int status = exchange->head().status;
        // Integer division keeps the hundreds: 206 gives 2 and goes on, 304 gives 3 and ends the
        // download.
        if (status / 100 != 2) {
            exchange->abort();
            fail(QStringLiteral("the server answered %1").arg(status));
        }
    });
    connect(exchange, &remoting::HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) {
        // Each piece of the body arms a new timer of 30000 ms, so the time allowed counts from the
        // latest piece and not from the start of the download.
        m_stall = clk::Clock::instance().singleShot(kStallMs, [this] {
            if (m_exchange)
                m_exchange->abort();
            fail(QStringLiteral("the download stalled"));
        }, this);
        // A short write, as on a full disk, ends the download at once.
        if (m_file && m_file->write(bytes) != bytes.size()) {
            m_exchange->abort();
            fail(QStringLiteral("cannot write the file"));
        }
    });
    connect(exchange, &remoting::HttpExchange::finished, this, [this, exchange] {
        if (exchange->state() == remoting::HttpExchange::State::Done)
            finish();
        else
            fail(exchange->error());
    });
    m_stall = clk::Clock::instance().singleShot(kStallMs, [this] {
        if (m_exchange)
            m_exchange->abort();
        fail(QStringLiteral("the download stalled"));
    }, this);
    exchange->start(target, remoting::HttpExchange::request("GET", target, {}, {}));
}

void FileShareDownload::finish()
{
    if (m_done)
        return;
    m_stall.stop();
    // The name is read first because m_file is gone by the time of the rename.
    const QString part = m_file->fileName();
    if (!m_file->commit()) {
        fail(QStringLiteral("cannot write the file"));
        return;
    }
    m_file.reset();
    const QString path = FileShareItem::freePath(m_folder, m_name);
    // QFile::rename refuses an existing target, so a file that appears after freePath looked makes
    // this fail and is not overwritten.
    if (path.isEmpty() || !QFile::rename(part, path)) {
        QFile::remove(part);
        fail(QStringLiteral("cannot name the file %1").arg(m_name));
        return;
    }
    m_done = true;
    m_saved = path;
    emit completed(path);
}

void FileShareDownload::fail(const QString &why)
{
    if (m_done)
        return;
    m_done = true;
    m_stall.stop();
    if (m_exchange) {
        // Nothing the exchange still emits may reach this object. It is deleted later because
        // fail() often runs inside one of its signals.
        m_exchange->disconnect(this);
        m_exchange->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    emit failed(why);
}

} // namespace exhibits
