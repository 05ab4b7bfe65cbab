#pragma once
// The layout engine of one tile container: it keeps the video tiles' display
// order, the layout style with the centre video and the client's own video,
// and sets every tile's position, size and visibility whenever a layout is
// due (on request, when a positioned tile arrives in any style but "Tile",
// and on every size change of the container). It owns neither the tiles nor
// the container; a screen adds each tile to the container itself and then
// hands it here with the participant's user id and name.
//
// Geometry is in reals, in the container's coordinates; a value is rounded
// down only where a style says so. A container or an aspect ratio with a
// side that is not positive gives no layout until it has one.
//
// Files: VideoLayoutManagerMobile.cpp (state, videos, orders, tile slots,
// refresh and effects), VideoLayoutManagerMobileStyles.cpp (the ten styles
// of refreshLayout), VideoLayoutRatio.cpp (the ratio text and Euclid's rule).
#include "TileAnimator.h"
#include "amf/AmfValue.h"
#include "clock/Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class LayoutContainer;
class LayoutTile;

class VideoLayoutManagerMobile : public QObject {
    Q_OBJECT
public:
    static constexpr int MAXIMUM_VIDEOS = 200;
    static constexpr int EFFECT_MS = 400;
    static constexpr int REFRESH_DELAY_MS = 300;
    // The styles, compared case-sensitively.
    static const QStringList &layoutStyles();
    static const QStringList &orderModes();

    struct VideoRecord {
        QString userID;
        LayoutTile *uv = nullptr;
        std::weak_ptr<void> life;
        QString userName;
        int order = 0;
        bool touched = false;
        bool alive() const { return !life.expired(); }
    };
    struct TileSlot {
        double x = 0, y = 0;
        QString name;
        bool lowerRight = false;
    };
    struct AdjustedDimensions {
        double width = 0, height = 0;
        bool widthExceeded = false, heightExceeded = false;
    };

    VideoLayoutManagerMobile(LayoutContainer *stage, double marginLeft, double marginRight, double marginTop,
                             double marginBottom, QObject *parent = nullptr);
    ~VideoLayoutManagerMobile() override;

    // "4:3": the larger number first, both reduced by their greatest common
    // divisor, each in its shortest decimal form; a zero side gives "1:0",
    // two zero sides "0:0".
    static QString getRatioFromDimensions(double width, double height);
    // Euclid's rule on reals (remainder with the sign of a), iterative.
    static double gcd(double a, double b);
    // The two numbers of a ratio text; {0, 0} when it is not one.
    static std::pair<double, double> ratioParts(const QString &ratio);

    amf::Value defaultVideoProfile() const { return o_DefaultVidProfile; }
    void setDefaultVideoProfile(const amf::Value &profile) { o_DefaultVidProfile = profile; }
    QString aspectRatio() const;
    double aspectRatioWidth() const { return ratioParts(aspectRatio()).first; }
    double aspectRatioHeight() const { return ratioParts(aspectRatio()).second; }
    QString clientVidID() const { return s_ClientID; }
    QString centerVidID() const { return s_CenterVidID; }
    bool vidsHidden() const { return b_HidingAll; }
    bool showEffects() const { return useEffects; }

    bool addVideo(const QString &userID, const QString &userName, LayoutTile *tile, bool position = true,
                  bool client = false);
    void removeVideo(const QString &userID);
    void removeAll();
    void refresh();
    bool setMode(const QString &style, bool refreshNow, const QString &centerID = {});
    QString getMode() const { return layoutStyle; }
    // A given custom list (entries carrying a user id in `data`) replaces the held one.
    bool setOrder(const QString &order, bool refreshNow, const std::optional<QList<amf::Value>> &custom = std::nullopt);
    QString getOrder() const { return layoutOrder; }
    QList<amf::Value> getCustOrderList() const { return arCustomOrder; }
    void setDefaultSize(double width, double height, bool refreshNow = true);
    void setMargins(double left, double right, double top, double bottom);
    void setPadding(double rowGap, double columnGap);
    void setUseEffects(bool on) { useEffects = on; }
    void hideVideos();
    void unHideVideos();
    void touchVideo(const QString &userID);
    void unTouchVideo(const QString &userID);
    void unTouchAll();
    bool isTouched(const QString &userID) const;
    void addResizeListener();
    void removeResizeListener();
    void destroy() { removeResizeListener(); }

    // For the screens and for tests.
    bool holds(const QString &userID) const { return arVideoObjects.contains(userID); }
    QStringList displayOrder() const { return arVideoOrder; }
    int addOrderOf(const QString &userID) const { return arVideoObjects.value(userID).order; }
    const QList<TileSlot> &tileSlots() const { return arVideoSlots; }
    double defaultTileWidth() const { return defaultWidth; }
    double defaultTileHeight() const { return defaultHeight; }
    // Adjusted dimensions (clamps: 80 by 60 at least, 960 by 720 at most).
    AdjustedDimensions getAdjustedDimensions(double w, double h, bool minClamp = true, bool maxClamp = true) const;
    const TileAnimator &animator() const { return m_animator; }
    int layoutsRun() const { return m_layouts; }

signals:
    // After each layout (for screens that raise tiles, and for tests).
    void layoutDone();

private:
    // State, named as the engine's records are.
    double marginLeft, marginRight, marginTop, marginBottom;
    double paddingVertical = 0, paddingHorizontal = 0;
    double num_UserEnteredWidth = 320, num_UserEnteredHeight = 240;
    double defaultWidth = 320, defaultHeight = 240;
    QString layoutStyle = QStringLiteral("Tile");
    QString layoutOrder = QStringLiteral("conn");
    LayoutContainer *stage_Main;
    QString s_ClientID, s_CenterVidID;
    int maximumVideos = MAXIMUM_VIDEOS;
    qint32 n_AddOrder = 0;
    bool useEffects = false, b_HidingAll = false;
    amf::Value o_DefaultVidProfile;
    QHash<QString, VideoRecord> arVideoObjects;
    QStringList arVideoOrder;
    QList<TileSlot> arVideoSlots;
    QList<amf::Value> arCustomOrder;
    clk::Timer refreshTimer;
    TileAnimator m_animator;
    int m_layouts = 0;

    // The frame of one layout run.
    struct Frame {
        double CW, CH, W, H, mL, mT, mB, arW, arH, r;
        double columnGap, rowGap;
        QList<VideoRecord *> order; // in display order, untouched, live
    };
    bool makeFrame(Frame &f);
    AdjustedDimensions adjust(const Frame &f, double w, double h) const;
    static AdjustedDimensions limit(const Frame &f, double w, double h, bool widthExceeded, bool heightExceeded);
    void place(LayoutTile *tile, double x, double y, double w, double h);
    void park(LayoutTile *tile, double w, double h);
    void setSizeOf(LayoutTile *tile, double w, double h);

    int getAlphaIndex(const QString &name) const;
    void updateOrder();
    void buildTileSlots();
    TileSlot *getTileSlot(const QString &userID);
    void freeSlots(const QString &userID = {});
    void onStageResize() { refresh(); }
    void removeEffectsRule();
    void setAllVisible(bool visible);

    void refreshLayout();
    void layoutTile(Frame &f);
    void layoutFit(Frame &f);
    void layoutRow(Frame &f, bool expandedGrid);
    void layoutVertical(Frame &f);
    void layoutGrid(Frame &f);
    void layoutSubject(Frame &f);
    void layoutExpandedSubject(Frame &f);
    void layoutContent(Frame &f);
    void layoutPip(Frame &f);
};
