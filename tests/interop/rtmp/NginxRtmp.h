#pragma once
// nginx with its RTMP module, started for a test on a free loopback port with
// a generated configuration: one live application "live".
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

class NginxRtmp {
public:
    static constexpr const char *kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

    ~NginxRtmp();
    // Starts nginx and waits until it accepts; false with errorLog() otherwise.
    bool start();
    quint16 port() const { return m_port; }
    QString url(const QString &stream) const;
    QString errorLog() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
