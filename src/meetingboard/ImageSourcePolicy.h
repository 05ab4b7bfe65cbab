#pragma once
// Which addresses a board picture may be fetched from: http or https only,
// and only from the meeting's own domain or its file-storage host (a setting
// may add hosts). Anything else is refused before a request is made.
//
// Settings (QSettings, group "meetingboard"):
//   imageHosts        host names allowed besides the meeting's own (comma list)
//   imageMaxBytes     largest picture body (default 16 MiB)
//   imageTimeoutMs    time limit of a fetch (default 30000)
#include <QString>
#include <QStringList>
#include <QUrl>

class QSettings;

namespace meetingboard {

class ImageSourcePolicy {
public:
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kMaxRedirects = 3;
    // Pictures larger than this many pixels are not decoded.
    static constexpr qint64 kMaxPixels = 4096LL * 4096LL;

    ImageSourcePolicy() = default;
    explicit ImageSourcePolicy(QStringList hosts) : m_hosts(std::move(hosts)) {}
    // The meeting's domain and file-storage host, plus the setting's hosts.
    static ImageSourcePolicy load(QSettings &settings, const QString &meetingDomain, const QString &fileStorageHost);

    void setHosts(const QStringList &hosts) { m_hosts = hosts; }
    QStringList hosts() const { return m_hosts; }
    // An absolute http(s) address without user info whose host is listed
    // (compared without regard to case).
    bool allows(const QUrl &url) const;

    qint64 maxBytes = kDefaultMaxBytes;
    int timeoutMs = kDefaultTimeoutMs;

private:
    QStringList m_hosts;
};

} // namespace meetingboard
