#pragma once
// One shared file fetched into a folder: the answer streamed into a
// temporary file beside the target, kept only when it is whole and answered
// 2xx, then renamed to a name that overwrites nothing. TLS verified as every
// file-storage request; a size cap and a stall time-out; the key in the
// address never reaches a log.
#include "clock/Clock.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QSaveFile;

namespace remoting {
class HttpExchange;
}

namespace exhibits {

class FileShareDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr int kStallMs = 30000;

    FileShareDownload(const QUrl &address, const QString &folder, const QString &name, QObject *parent = nullptr);
    ~FileShareDownload() override;

    void start();
    QString savedPath() const { return m_saved; }

signals:
    void completed(const QString &path);
    void failed(const QString &why);

private:
    void fail(const QString &why);
    void finish();

    QUrl m_address;
    QString m_folder, m_name, m_saved;
    QPointer<remoting::HttpExchange> m_exchange;
    std::unique_ptr<QSaveFile> m_file;
    clk::Timer m_stall;
    bool m_done = false;
};

} // namespace exhibits
