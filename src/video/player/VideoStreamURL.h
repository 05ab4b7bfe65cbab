#pragma once
// The address normaliser of a shared web video: recognises the video
// service's addresses and bare video ids, builds the service's player-page
// address for a video, rewrites a cloud-storage shared link into its
// direct-download link and gives every other address a scheme.
//
// Set useMobileYouTubeSite if wanted, parse(), then read the outputs. A video
// id counts only when it is 11 characters of [A-Za-z0-9_-]; the player page is
// reached over https. isPlayable() tells whether a corrected address may reach
// a player at all (http, https and the media server's schemes only).
#include "VideoServiceHosts.h"

#include <QString>

class VideoStreamURL {
public:
    static constexpr const char *PLAYER_SUFFIX = "?version=3&autoplay=1&modestbranding=1&rel=0";

    explicit VideoStreamURL(const VideoServiceHosts &hosts = VideoServiceHosts::current()) : m_hosts(hosts) {}

    bool useMobileYouTubeSite = false;
    QString correctedURL;
    bool isYoutube = false;
    bool isDropbox = false;
    QString fileType;

    void parse(const QString &address);
    QString youtubeVideoID() const { return s_YoutubeVideoID; }
    QString protocol() const { return s_Protocol; }
    QString domain() const { return s_Domain; }

    // 11 characters of letters, digits, "_" and "-".
    static bool isVideoId(const QString &text);
    // The scheme of an address ("http", "javascript", ...), lower case; empty
    // when it names none.
    static QString schemeOf(const QString &address);
    // An address that a player may open: http, https, rtmp, rtmps and the
    // media server's tunnel and encrypted forms.
    static bool isPlayable(const QString &address);
    // An address the system's browser may open: http or https with a host.
    static bool isBrowsable(const QString &address);

private:
    void takeId(const QString &id);

    VideoServiceHosts m_hosts;
    QString s_Protocol;
    QString s_Domain;
    QString s_YoutubeVideoID;
    QString s_YTPrefix;
    QString s_YTSuffix;
};
