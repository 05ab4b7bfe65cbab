#pragma once
// The host names of the video-hosting service and the cloud-storage service
// that the address normaliser knows. They are settings: a test (or a
// deployment) points the video service's web host at a player page of its
// own. Every host is compared exactly (lower case, no port).
#include <QString>
#include <QStringList>

struct VideoServiceHosts {
    // The web host: the host of the player-page addresses and of the
    // player page that the wrapper loads (always over https).
    QString webHost = QStringLiteral("www.youtube.com");
    // The recognised hosts of the video service: the web host, the bare
    // domain, the no-cookie host and the short-link host.
    QStringList recognised{QStringLiteral("www.youtube.com"), QStringLiteral("youtube.com"),
                           QStringLiteral("www.youtube-nocookie.com"), QStringLiteral("youtu.be")};
    // The cloud-storage service's web host and its direct-download host.
    QString storageWebHost = QStringLiteral("www.dropbox.com");
    QString storageDownloadHost = QStringLiteral("dl.dropboxusercontent.com");

    // The process's settings (a test changes them in place).
    static VideoServiceHosts &current();
};
