#pragma once
// Settings of the remoting client, from the application's settings file
// (QSettings, group "remoting"):
//   timeoutMs  transfer time limit in milliseconds (default 60000; 0: none)
//   maxHeaderBytes  largest header block of an answer (default 65536)
//   caFile     PEM file of CA certificates trusted besides the system's (a test CA)
#include "base/Expected.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

class QSettings;

namespace remoting {

struct RemotingSettings {
    static constexpr int kDefaultTimeoutMs = 60000;
    static constexpr qsizetype kDefaultMaxHeaderBytes = 64 * 1024;

    int timeoutMs = kDefaultTimeoutMs;
    qsizetype maxHeaderBytes = kDefaultMaxHeaderBytes;
    QString caFile;

    static RemotingSettings load(QSettings &settings);
    // The CA file's certificates; an error when the file is set but unreadable or empty.
    base::Expected<QList<QSslCertificate>> caCertificates() const;
};

} // namespace remoting
