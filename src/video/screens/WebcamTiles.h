#pragma once
// The tiles of a webcam screen over the meeting's endpoint: the tile area,
// its layout engine, one tile per participant the user may see and the own
// tile (the camera's local preview, or the server's replay of the own stream
// while the camera is paused), the rebuild from the endpoint's incoming
// streams, the "PIP" handling (own tile on top, a tapped tile as the main
// video) and the audio-activity style. The standard meeting's webcams screen
// and the deposition's webcams pane both hold one; `Rules` says where they
// differ.
//
// Every change of the tile set is reported through `tilesChanged` (the
// deposition pane asks its screen to divide the height anew there).
#include "session/FMSEndpoint.h"
#include "video/UserVideoMobile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TileContainer;
class VideoLayoutManagerMobile;

class WebcamTiles : public QObject {
    Q_OBJECT
public:
    struct Rules {
        // Hosts' tiles are shown without the right to receive video.
        bool hostsWithoutReceiveRight = true;
        // Names auto-hide as the endpoint says (else they never hide).
        bool endpointAutoHide = true;
        // Tiles take the endpoint's aspect ratio (else the tile's "4:3").
        bool endpointAspectRatio = true;
        // A new tile's audio style follows "isTransmittingAudio" (else the
        // "glowStatus" the endpoint last saw).
        bool glowFromTransmitting = true;
    };

    WebcamTiles(TileContainer *area, Rules rules, QObject *parent = nullptr);
    ~WebcamTiles() override;

    // Makes the engine over the tile area (margins 0, 0, 5, 5), effects off.
    void createEngine(FMSEndpoint *endpoint);
    void destroyEngine();
    FMSEndpoint *endpoint() const { return m_endpoint; }

    TileContainer *Main_grp;
    VideoLayoutManagerMobile *vlm_Main = nullptr;
    UserVideoMobile *uv_SelfVideo() const { return m_self; }
    QList<UserVideoMobile *> tiles() const;
    int tileCount() const { return int(tiles().size()); }
    UserVideoMobile *tileOf(const QString &userID) const;

    // What each step reports to the screen: a participant tile was asked
    // for (not after an early stop), or the own tile was added.
    std::function<void()> tilesChanged;
    // A tile was removed ("WebcamDelete").
    std::function<void()> tileRemoved;

    // The endpoint's webcam events.
    void addUserVideo(const QString &id);
    void addSelfVideo();
    void addAllUserVideos();
    void deferRebuild();
    void deleteUserVideo(const QString &id);
    void pauseSelf();
    void putMeOnTop();
    void changeVideoLayout(const QString &name);
    void setMainVideo(const QString &id);
    void updateUserGlow(const QString &id, bool on);
    void updateAspectRatio(const QString &id);
    // Every tile leaves the area and the engine; the camera leaves the own tile.
    void removeVids();
    // Stops (true) or resumes the video of every incoming stream.
    void muteAll(bool mute);

private:
    UserVideoMobile *makeTile(const QString &id, const QString &name);
    QString ratioFor(const QString &id) const;
    bool ownGlow() const;
    void dropTile(UserVideoMobile *tile);

    Rules m_rules;
    QPointer<FMSEndpoint> m_endpoint;
    QPointer<UserVideoMobile> m_self;
};
