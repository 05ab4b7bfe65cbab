#pragma once
// The standard meeting's webcams screen, its default screen: on the
// standard-meeting base screen, the tiles of the participants the user may
// see and the own tile in the meeting's layout style (WebcamTiles). The
// incoming video is received only while the screen is active; it rebuilds
// its tiles from the endpoint on each activation and on "WebcamRefreshAll".
// Each resize of the tile area sets the engine's default tile size (a
// quarter of the width, in the default profile's ratio) before the engine
// lays out again. The file-share button shows while the user may download.
#include "WebcamTiles.h"
#include "session/meeting/MeetingView.h"

class TileContainer;

class Webcams : public kv3::views::MeetingView {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("Webcams");
    Webcams();
    ~Webcams() override;

    TileContainer *Main_grp;
    WebcamTiles *tiles() const { return m_tiles; }
    VideoLayoutManagerMobile *vlm_Main() const { return m_tiles->vlm_Main; }
    UserVideoMobile *uv_SelfVideo() const { return m_tiles->uv_SelfVideo(); }

protected:
    void onMeetingViewAdd() override;
    void onMeetingViewActivate() override;
    void onMeetingViewRemove() override;
    void viewDeactivated() override;

private:
    void handleStageResize();
    void handleDownloadOn();
    void onProfileDefaultChanged();

    WebcamTiles *m_tiles;
    bool m_added = false;
};
