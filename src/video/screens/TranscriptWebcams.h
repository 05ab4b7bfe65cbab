#pragma once
// The deposition's webcams pane, beside the transcript pane on the
// deposition screen: the tiles in the style "Horizontal" (WebcamTiles; no
// participant tiles without the right to receive video, hosts included), a
// two-line ticker of the latest transcript lines, a full-screen mode that
// gives the pane the whole screen, and a pinch that makes the pane taller or
// shorter against the transcript. Whenever its tiles, its full-screen mode
// or the transcript right change, it asks the deposition screen to divide
// its height anew; those calls are made only while that screen is active.
#include "WebcamTiles.h"
#include "transcript/depo/DepoPaneHost.h"
#include "ui/View.h"

#include <QPointer>

class QLabel;
class QPushButton;
class TileContainer;
namespace session {
class DepoEvent;
}

class TranscriptWebcams : public ui::View, public DepoWebcamsPane {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("TranscriptWebcams");
    TranscriptWebcams();
    ~TranscriptWebcams() override;

    TileContainer *Main_grp;
    QLabel *txt_LineOne;
    QLabel *txt_LineTwo;
    QWidget *stenoLines_vg;
    QPushButton *fullScreen_btn;
    QPushButton *fullScreenRestore_btn;
    QPointer<QWidget> bg_sl;
    bool b_isFullScreen = false;
    int i_LastStenoMinHeight = 0;

    WebcamTiles *tiles() const { return m_tiles; }
    VideoLayoutManagerMobile *vlm_Main() const { return m_tiles->vlm_Main; }
    UserVideoMobile *uv_SelfVideo() const { return m_tiles->uv_SelfVideo(); }

    void addAllUserVideos() { m_tiles->addAllUserVideos(); }
    void addUserVideo(const QString &id) { m_tiles->addUserVideo(id); }
    void removeVids() { m_tiles->removeVids(); }
    // Either full-screen button.
    void onFullscreenClick();
    // A zoom gesture over the tiles with its vertical scale factor.
    void gestureZoomHandler(double scaleY);

    // DepoWebcamsPane
    int tileCount() const override { return m_tiles->tileCount(); }
    bool webcamsFullScreen() const override { return b_isFullScreen; }

protected:
    void viewAdded() override;
    void viewActivated() override;
    void viewDeactivated() override;
    void viewRemoved() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The deposition screen while it is the active screen, else null.
    DepoPaneHost *host() const;
    void showDepo();
    void hideDepo(bool hideTranscript);
    void handleAddLine(const session::DepoEvent &e);
    void handleClearSteno();
    // Puts the ticker's two lines in its labels.
    void fillTicker();
    void placeButtons();

    WebcamTiles *m_tiles;
    // The ticker's lines: the latest, then the line before. The labels get
    // them while the ticker shows (full-screen mode) and when it is shown,
    // not with every line while hidden (a label's new text is laid out and
    // announced).
    QString m_tickerLines[2];
    QPointer<FMSEndpoint> m_endpoint;
};
