/*
 * Holds one container's videos as records in a hash by user id, with a separate list for the
 * display order, and decides when they are laid out. Changes of style, order, margins, padding or
 * touched state are stored first and then go through refresh(), which runs refreshLayout() at once
 * or, with effects on, after a delay. Each id in arVideoOrder has a record in arVideoObjects, but
 * a custom order can leave held videos out of the list. The Tile style also draws on a slot table
 * that buildTileSlots() must fill before getTileSlot() can hand anything out.
 */
#include "VideoLayoutManagerMobile.h"

#include "LayoutContainer.h"
#include "LayoutTile.h"

#include <algorithm>
#include <cmath>

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. setMode() accepts exactly these texts and refreshLayout() compares against the same ones,
// so a new style needs an entry here and a branch there.
const QStringList &VideoLayoutManagerMobile::layoutStyles()
{
    static const QStringList styles = {QStringLiteral("Tile"),     QStringLiteral("Fit"),
                                       QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                                       QStringLiteral("PIP"),      QStringLiteral("Grid"),
                                       QStringLiteral("Subject"),  QStringLiteral("Expanded Subject"),
                                       QStringLiteral("Expanded Grid"), QStringLiteral("Content")};
    return styles;
}

// updateOrder() tests only for "cust" and "alpha"; "conn" is what remains, the order of addition.
const QStringList &VideoLayoutManagerMobile::orderModes()
{
    static const QStringList modes = {QStringLiteral("conn"), QStringLiteral("alpha"), QStringLiteral("cust")};
    return modes;
}

VideoLayoutManagerMobile::VideoLayoutManagerMobile(LayoutContainer *stage, double left, double right, double top,
                                                   double bottom, QObject *parent)
    : QObject(parent), marginLeft(left), marginRight(right), marginTop(top), marginBottom(bottom), stage_Main(stage)
{
    // The slots are built right away because addVideo() may ask for one before any layout has run.
    // With no videos yet nothing overflows, so they start at the full default size.
    addResizeListener();
    buildTileSlots();
}

VideoLayoutManagerMobile::~VideoLayoutManagerMobile()
{
    removeResizeListener();
}

// Width and height fall back separately, so a profile that holds only one of them is combined with
// the user-entered other. With the initial 320 by 240 and no profile the result is "4:3".
QString VideoLayoutManagerMobile::aspectRatio() const
{
    // The profile's size where it has one, else the user-entered size; read
    // anew at every use.
    const auto field = [this](const char *name, double fallback) {
        const amf::Value &v = o_DefaultVidProfile.isRecord() ? o_DefaultVidProfile[name] : amf::Value();
        double d = std::nan("");
        if (v.isNumber())
            d = v.toDouble();
        else if (v.isString())
            d = v.toString().trimmed().toDouble();
        // A text that does not parse reads as 0 and is returned as 0; the fallback serves values
        // that are neither number nor text, or not finite.
        return std::isfinite(d) && (v.isNumber() || v.isString()) ? d : fallback;
    };
    return getRatioFromDimensions(field("VProfile_Width", num_UserEnteredWidth),
                                  field("VProfile_Height", num_UserEnteredHeight));
}

// Builds just the part of a frame that limit() reads, so it can be asked outside a layout run.
// Without a container the area counts as 0 by 0 less nothing, and both sides of a positive size
// are reported as exceeded.
VideoLayoutManagerMobile::AdjustedDimensions VideoLayoutManagerMobile::getAdjustedDimensions(double w, double h,
                                                                                           bool minClamp,
                                                                                           bool maxClamp) const
{
    Frame f{};
    f.W = stage_Main ? stage_Main->containerWidth() - (marginLeft + marginRight) : 0;
    f.H = stage_Main ? stage_Main->containerHeight() - (marginTop + marginBottom) : 0;
    std::tie(f.arW, f.arH) = ratioParts(aspectRatio());
    // Exceeding is judged on the given values, before any clamp.
    const bool widthExceeded = w > f.W, heightExceeded = h > f.H;
    if (minClamp) {
        w = std::max(w, 80.0);
        h = std::max(h, 60.0);
    }
    if (maxClamp) {
        w = std::min(w, 960.0);
        h = std::min(h, 720.0);
    }
    return limit(f, w, h, widthExceeded, heightExceeded);
}

VideoLayoutManagerMobile::AdjustedDimensions VideoLayoutManagerMobile::adjust(const Frame &f, double w, double h) const
{
    return limit(f, w, h, w > f.W, h > f.H);
}

// Cuts the size to the area, then shrinks the side that is too long for the aspect ratio; it never
// enlarges. At 4:3, 400 by 400 gives limits of 533 and 300, so the result is 400 by 300. The two
// flags are passed in because getAdjustedDimensions() judges them before its clamps.
VideoLayoutManagerMobile::AdjustedDimensions VideoLayoutManagerMobile::limit(const Frame &f, double w, double h,
                                                                            bool widthExceeded, bool heightExceeded)
{
    AdjustedDimensions d;
    d.widthExceeded = widthExceeded;
    d.heightExceeded = heightExceeded;
    if (widthExceeded)
        w = f.W;
    if (heightExceeded)
        h = f.H;
    // Both limits from the values above, before either changes; dividing first.
    const double limitW = std::floor((f.arW / f.arH) * h);
    const double limitH = std::floor((f.arH / f.arW) * w);
    d.width = w > limitW ? limitW : w;
    d.height = h > limitH ? limitH : h;
    return d;
}

// Registers a tile and, if asked, positions it. A null tile or an id already held is refused
// before any state changes, so a repeated add cannot replace the first record or use up an order
// number.
bool VideoLayoutManagerMobile::addVideo(const QString &userID, const QString &userName, LayoutTile *tile, bool position,
                                        bool client)
{
    if (!tile || arVideoObjects.contains(userID))
        return false;
    if (client)
        s_ClientID = userID;
    ++n_AddOrder;
    VideoRecord rec;
    rec.userID = userID;
    rec.uv = tile;
    rec.life = tile->lifetime();
    rec.userName = userName;
    rec.order = n_AddOrder;
    rec.touched = false;
    // The index must be found before the new id enters the list, as getAlphaIndex() looks up the
    // record of each listed id. Outside "alpha" the video goes to the end, also under a custom
    // order.
    const int at = layoutOrder == QLatin1String("alpha") ? getAlphaIndex(userName) : int(arVideoOrder.size());
    arVideoOrder.insert(at, userID);
    arVideoObjects.insert(userID, rec);
    // Also applies while a custom order is active, since updateOrder() sets b_HidingAll then.
    if (b_HidingAll)
        tile->setTileVisible(false);
    if (layoutStyle == QLatin1String("Tile")) {
        // The slot is claimed even when the tile is not to be positioned, so the next video does
        // not get the same place.
        TileSlot *slot = getTileSlot(userID);
        if (position) {
            // All slots taken: the lower-right corner, where the overflow piles.
            const double x = slot ? slot->x : stage_Main->containerWidth() - marginRight - defaultWidth;
            const double y = slot ? slot->y : stage_Main->containerHeight() - marginBottom - defaultHeight;
            if (useEffects) {
                m_animator.cancelMove(tile);
                m_animator.cancelResize(tile);
                // The tile starts at the top left margin corner and slides to its slot while it is
                // resized; the earlier animations are cancelled first so that they do not compete
                // with this start position.
                tile->setTilePosition(marginLeft, marginTop);
                m_animator.move(tile, x, y, EFFECT_MS);
                m_animator.resize(tile, defaultWidth, defaultHeight, EFFECT_MS);
            } else {
                place(tile, x, y, defaultWidth, defaultHeight);
            }
        }
    } else if (position) {
        m_animator.cancelMove(tile);
        tile->setTilePosition(marginLeft, marginTop);
        refresh();
    }
    return true;
}

// Finds the first listed name that sorts after the given one, ignoring case. With "Anna" and
// "Carl" listed, "bob" gets index 1. An equal name is passed over, so the newcomer lands behind
// it.
int VideoLayoutManagerMobile::getAlphaIndex(const QString &name) const
{
    const QString lowered = name.toLower();
    for (int i = 0; i < arVideoOrder.size(); ++i) {
        if (arVideoObjects.value(arVideoOrder.at(i)).userName.toLower() > lowered)
            return i;
    }
    return int(arVideoOrder.size());
}

// Runs before a removal, so the leaving video still counts: removing one of 17 turns effects off,
// removing one of 16 does not. They stay off until setUseEffects() is called.
void VideoLayoutManagerMobile::removeEffectsRule()
{
    if (arVideoOrder.size() > 16)
        useEffects = false;
}

// Forgets the video but starts no layout, so the other tiles stay where they are until the next
// one. A centre id that points to the removed video is left standing; layoutPip() replaces it when
// it no longer finds it.
void VideoLayoutManagerMobile::removeVideo(const QString &userID)
{
    removeEffectsRule();
    if (arVideoObjects.remove(userID) && userID == s_ClientID)
        s_ClientID.clear();
    freeSlots(userID);
    arVideoOrder.removeOne(userID);
}

void VideoLayoutManagerMobile::removeAll()
{
    removeEffectsRule();
    arVideoObjects.clear();
    arVideoOrder.clear();
    freeSlots();
    s_ClientID.clear();
}

// An empty id frees every slot, which is how removeAll() and layoutTile() call it. An empty name
// is the mark of a free slot.
void VideoLayoutManagerMobile::freeSlots(const QString &userID)
{
    for (TileSlot &slot : arVideoSlots) {
        if (userID.isEmpty() || slot.name == userID)
            slot.name.clear();
    }
}

// Hands out the first free slot and marks it taken, so a gap left by a removed video is filled
// first. The pointer is good only until buildTileSlots() refills the list; null means all slots
// are taken.
VideoLayoutManagerMobile::TileSlot *VideoLayoutManagerMobile::getTileSlot(const QString &userID)
{
    for (TileSlot &slot : arVideoSlots) {
        if (slot.name.isEmpty()) {
            slot.name = userID;
            return &slot;
        }
    }
    return nullptr;
}

// Finds a tile size at which all listed videos fit, then lays out the slot table with it. In a 640
// by 480 container without margins or gaps, five videos at 320 by 240 need a third row, so the
// size is halved to 160 by 120 and they fit in two. All slots come out free, so the caller has to
// assign them again.
void VideoLayoutManagerMobile::buildTileSlots()
{
    const double CW = stage_Main ? stage_Main->containerWidth() : 0;
    const double CH = stage_Main ? stage_Main->containerHeight() : 0;
    // The area's right and bottom edges (the walk starts inside the margins).
    const double right = CW - marginRight, bottom = CH - marginBottom;
    const qsizetype n = arVideoOrder.size();
    // Each run starts from the user-entered size, so tiles grow back when videos leave or the
    // container gets larger.
    defaultWidth = num_UserEnteredWidth;
    defaultHeight = num_UserEnteredHeight;
    for (;;) {
        double x = marginLeft, y = marginTop;
        bool overflow = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (defaultWidth + x > right) {
                x = marginLeft;
                y += defaultHeight + paddingVertical;
            }
            if (defaultHeight + y > bottom || defaultWidth + x > right)
                overflow = true;
            x += defaultWidth + paddingHorizontal;
        }
        // Halving ends once the width is 80 or less, even if the videos still overflow; this is
        // what bounds the loop. From 320 the steps are 160 and 80.
        if (overflow && defaultWidth > 80) {
            defaultWidth /= 2;
            defaultHeight /= 2;
            continue;
        }
        break;
    }
    arVideoSlots.clear();
    arVideoSlots.reserve(maximumVideos);
    double x = marginLeft, y = marginTop;
    for (int i = 0; i < maximumVideos; ++i) {
        if (defaultWidth + x > right) {
            x = marginLeft;
            y += defaultHeight + paddingVertical;
        }
        TileSlot slot;
        // The table always gets its full number of slots, and those outside the area share the
        // lower right corner.
        if (defaultHeight + y > bottom || defaultWidth + x > right) {
            slot.lowerRight = true;
            slot.x = right - defaultWidth;
            slot.y = bottom - defaultHeight;
        } else {
            slot.x = x;
            slot.y = y;
        }
        arVideoSlots.append(slot);
        x += defaultWidth + paddingHorizontal;
    }
}

void VideoLayoutManagerMobile::refresh()
{
    if (!useEffects) {
        // Without effects the layout runs now, so one still waiting from a time when effects were
        // on is stopped.
        refreshTimer.stop();
        refreshLayout();
        return;
    }
    // The timer only carries the call; the layout reads the state as it is when the timer fires,
    // so changes made during the delay are included.
    refreshTimer = clk::Clock::instance().singleShot(REFRESH_DELAY_MS, [this] { refreshLayout(); }, this);
}

// An unknown style changes nothing. An unknown centre id does not fail the call: the style is
// taken and the earlier centre stays.
bool VideoLayoutManagerMobile::setMode(const QString &style, bool refreshNow, const QString &centerID)
{
    if (!layoutStyles().contains(style))
        return false;
    layoutStyle = style;
    if (!centerID.isEmpty() && arVideoObjects.contains(centerID))
        s_CenterVidID = centerID;
    if (refreshNow)
        refresh();
    return true;
}

bool VideoLayoutManagerMobile::setOrder(const QString &order, bool refreshNow,
                                        const std::optional<QList<amf::Value>> &custom)
{
    if (!orderModes().contains(order))
        return false;
    layoutOrder = order;
    // Stored before updateOrder(), which reads it, and kept for any accepted mode, so a list given
    // along with "alpha" is there when "cust" is chosen later.
    if (custom)
        arCustomOrder = *custom;
    updateOrder();
    if (refreshNow)
        refresh();
    return true;
}

void VideoLayoutManagerMobile::updateOrder()
{
    // An empty custom list leaves the present order and visibility as they are. With a, b and c
    // held, a list of c, x, a, c gives the order c, a and hides b.
    if (layoutOrder == QLatin1String("cust")) {
        if (arCustomOrder.isEmpty())
            return;
        setAllVisible(false);
        b_HidingAll = true;
        // Ids the engine does not hold, and repeats, are left out.
        arVideoOrder.clear();
        for (const amf::Value &entry : std::as_const(arCustomOrder)) {
            const QString id = entry[u"data"].toString();
            if (!arVideoObjects.contains(id) || arVideoOrder.contains(id))
                continue;
            arVideoOrder.append(id);
            const VideoRecord &rec = arVideoObjects[id];
            if (rec.alive())
                rec.uv->setTileVisible(true);
        }
        return;
    }
    // The hash returns its keys in no fixed order, so the sort has to settle every pair; the
    // addition number, different for each record, does that.
    QList<QString> ids = arVideoObjects.keys();
    const bool alpha = layoutOrder == QLatin1String("alpha");
    // Equal names keep their order of addition.
    std::sort(ids.begin(), ids.end(), [this, alpha](const QString &a, const QString &b) {
        const VideoRecord &ra = arVideoObjects[a], &rb = arVideoObjects[b];
        if (alpha) {
            const int c = ra.userName.compare(rb.userName, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
        }
        return ra.order < rb.order;
    });
    arVideoOrder = ids;
    // Comes after the list has been rebuilt from all held videos, because showing walks
    // arVideoOrder and would otherwise miss those the custom order had left out.
    if (b_HidingAll) {
        b_HidingAll = false;
        setAllVisible(true);
    }
}

void VideoLayoutManagerMobile::setAllVisible(bool visible)
{
    // Every held tile: a custom order leaves the others hidden.
    const QStringList ids = visible ? arVideoOrder : arVideoObjects.keys();
    for (const QString &id : ids) {
        const VideoRecord &rec = arVideoObjects[id];
        // The tile belongs to others and may be gone while its record remains, so the pointer is
        // used only while its lifetime token lives.
        if (rec.alive())
            rec.uv->setTileVisible(visible);
    }
}

// Sets both pairs: the user-entered size is what buildTileSlots() starts from, while the default
// size is the working copy it may halve. The user-entered size also feeds aspectRatio(), so this
// can change the shape of tiles in the other styles.
void VideoLayoutManagerMobile::setDefaultSize(double width, double height, bool refreshNow)
{
    num_UserEnteredWidth = defaultWidth = width;
    num_UserEnteredHeight = defaultHeight = height;
    if (refreshNow)
        refresh();
}

void VideoLayoutManagerMobile::setMargins(double left, double right, double top, double bottom)
{
    const bool changed = left != marginLeft || right != marginRight || top != marginTop || bottom != marginBottom;
    marginLeft = left, marginRight = right, marginTop = top, marginBottom = bottom;
    if (changed)
        refresh();
}

void VideoLayoutManagerMobile::setPadding(double rowGap, double columnGap)
{
    const bool changed = rowGap != paddingVertical || columnGap != paddingHorizontal;
    paddingVertical = rowGap;
    paddingHorizontal = columnGap;
    if (changed)
        refresh();
}

void VideoLayoutManagerMobile::hideVideos()
{
    b_HidingAll = true;
    for (const QString &id : std::as_const(arVideoOrder)) {
        const VideoRecord &rec = arVideoObjects[id];
        if (rec.alive())
            rec.uv->setTileVisible(false);
    }
}

// Shows only what is in the display order, so videos left out by a custom order stay hidden.
void VideoLayoutManagerMobile::unHideVideos()
{
    b_HidingAll = false;
    setAllVisible(true);
}

// makeFrame() leaves touched videos out, so the tile keeps its present place and the others are
// laid out as if it were not there. An unknown id causes no layout.
void VideoLayoutManagerMobile::touchVideo(const QString &userID)
{
    auto it = arVideoObjects.find(userID);
    if (it == arVideoObjects.end())
        return;
    it->touched = true;
    refresh();
}

void VideoLayoutManagerMobile::unTouchVideo(const QString &userID)
{
    auto it = arVideoObjects.find(userID);
    if (it == arVideoObjects.end())
        return;
    it->touched = false;
    refresh();
}

void VideoLayoutManagerMobile::unTouchAll()
{
    for (VideoRecord &rec : arVideoObjects)
        rec.touched = false;
    refresh();
}

bool VideoLayoutManagerMobile::isTouched(const QString &userID) const
{
    // An unknown id yields a default record, hence false, and adds nothing to the hash.
    return arVideoObjects.value(userID).touched;
}

// The handler is registered under this object and captures it, so it must be removed before the
// object goes; the destructor and destroy() both do so.
void VideoLayoutManagerMobile::addResizeListener()
{
    if (stage_Main)
        stage_Main->addResizeHandler(this, [this] { onStageResize(); });
}

void VideoLayoutManagerMobile::removeResizeListener()
{
    if (stage_Main)
        stage_Main->removeResizeHandler(this);
}
