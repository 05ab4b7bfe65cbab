/*
 * Runs nginx as a single foreground child process, with its configuration, pid file and error log
 * in the object's own temporary directory. start() picks the port that url() puts into addresses,
 * so url() is of use only afterwards. The destructor stops the process before the directory is
 * removed.
 */
#include "NginxRtmp.h"

#include "ExternalTool.h"

#include <QFile>

NginxRtmp::~NginxRtmp()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        // Returns at once if terminate() was enough; after kill() it waits for the process to be
        // gone.
        m_process->waitForFinished(2000);
    }
}

bool NginxRtmp::start()
{
    if (!m_dir.isValid() || !QFile::exists(QString::fromLatin1(kModule)))
        return false;
    m_port = ExternalTool::freePort();
    const QString conf = m_dir.filePath("nginx.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("load_module %1;\n"
                           "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                           "error_log %2/error.log info;\npid %2/nginx.pid;\n"
                           "events { worker_connections 64; }\n"
                           "rtmp {\n  server {\n    listen 127.0.0.1:%3;\n    chunk_size 4096;\n"
                           "    application live { live on; record off; meta copy; }\n  }\n}\n")
                .arg(QString::fromLatin1(kModule), m_dir.path())
                .arg(m_port)
                .toUtf8());
    f.close();
    m_process.reset(ExternalTool::start("nginx", {"-p", m_dir.path(), "-c", conf, "-e", m_dir.filePath("error.log")}));
    // A launched process may still reject its configuration, so success also needs the port to
    // answer.
    return m_process->waitForStarted(5000) && ExternalTool::waitForPort(m_port, 10000);
}

QString NginxRtmp::url(const QString &stream) const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(m_port).arg(stream);
}

QString NginxRtmp::errorLog() const
{
    QFile f(m_dir.filePath("error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
}
