// The layout computation of the ten styles: each run gives the untouched
// videos of the display order their positions and sizes inside the area.
#include "LayoutContainer.h"
#include "LayoutTile.h"
#include "VideoLayoutManagerMobile.h"

#include <cmath>

namespace {
// Halves upwards.
double roundHalfUp(double v)
{
    // 2.5 gives 3 and 2.4 gives 2.
    return std::floor(v + 0.5);
}
} // namespace

// Gathers the measures that all styles share, so that one run works with one set of values. False
// means that nothing may be laid out and the frame must not be used.
bool VideoLayoutManagerMobile::makeFrame(Frame &f)
{
    if (!stage_Main)
        return false;
    f.CW = stage_Main->containerWidth();
    f.CH = stage_Main->containerHeight();
    f.W = f.CW - (marginLeft + marginRight);
    f.H = f.CH - (marginTop + marginBottom);
    f.mL = marginLeft;
    f.mT = marginTop;
    f.mB = marginBottom;
    std::tie(f.arW, f.arH) = ratioParts(aspectRatio());
    // May be infinite or not a number when a ratio side is 0; the check below returns before
    // anything uses it. Writing that check as a negated "greater than" also turns away values that
    // are not numbers.
    f.r = f.arH / f.arW;
    f.columnGap = paddingHorizontal;
    f.rowGap = paddingVertical;
    // No layout until the area and the aspect ratio have positive sides.
    if (!(f.W > 0 && f.H > 0 && f.arW > 0 && f.arH > 0) || !std::isfinite(f.W) || !std::isfinite(f.H))
        return false;
    f.order.clear();
    f.order.reserve(arVideoOrder.size());
    for (const QString &id : std::as_const(arVideoOrder)) {
        auto it = arVideoObjects.find(id);
        // The frame points straight into the hash, so no video may be added or removed while a
        // layout runs.
        if (it != arVideoObjects.end() && !it->touched && it->alive())
            f.order.append(&*it);
    }
    return true;
}

void VideoLayoutManagerMobile::setSizeOf(LayoutTile *tile, double w, double h)
{
    if (useEffects) {
        // A tile that already has the wanted size may just be passing through it on the way to
        // another, so a running resize is redirected as well.
        if (tile->tileWidth() != w || tile->tileHeight() != h || m_animator.isResizing(tile))
            m_animator.resize(tile, w, h, EFFECT_MS);
    } else {
        // The running animation is ended first; otherwise it would go on changing the size set
        // here.
        m_animator.cancelResize(tile);
        tile->setTileSize(w, h);
    }
}

// Size and position are handled separately, so with effects on a tile that only moves gets no
// resize animation, and the reverse.
void VideoLayoutManagerMobile::place(LayoutTile *tile, double x, double y, double w, double h)
{
    setSizeOf(tile, w, h);
    if (useEffects) {
        if (tile->tileX() != x || tile->tileY() != y || m_animator.isMoving(tile))
            m_animator.move(tile, x, y, EFFECT_MS);
    } else {
        m_animator.cancelMove(tile);
        tile->setTilePosition(x, y);
    }
}

// Puts a tile that has no room just outside the container's top left corner: 160 by 120 goes to
// -160, -120. The jump is immediate even with effects on, and a running move is cancelled so that
// it cannot carry the tile back. Visibility is not touched, so a later place() is enough to bring
// the tile back.
void VideoLayoutManagerMobile::park(LayoutTile *tile, double w, double h)
{
    setSizeOf(tile, w, h);
    m_animator.cancelMove(tile);
    tile->setTilePosition(-w, -h);
}

// Runs one layout in the current style. If the frame cannot be made, neither the counter nor
// layoutDone() reports a run; with a valid frame but no videos both do.
void VideoLayoutManagerMobile::refreshLayout()
{
    if (layoutStyle == QLatin1String("Tile")) // the slots follow the held videos, laid out or not
        buildTileSlots();
    Frame f;
    if (!makeFrame(f))
        return;
    ++m_layouts;
    // The style methods rely on this check: several read the first video without testing for it.
    if (!f.order.isEmpty()) {
        if (layoutStyle == QLatin1String("Tile"))
            layoutTile(f);
        else if (layoutStyle == QLatin1String("Fit"))
            layoutFit(f);
        else if (layoutStyle == QLatin1String("Horizontal"))
            layoutRow(f, false);
        else if (layoutStyle == QLatin1String("Expanded Grid"))
            layoutRow(f, true);
        else if (layoutStyle == QLatin1String("Vertical"))
            layoutVertical(f);
        else if (layoutStyle == QLatin1String("Grid"))
            layoutGrid(f);
        else if (layoutStyle == QLatin1String("Subject"))
            layoutSubject(f);
        else if (layoutStyle == QLatin1String("Expanded Subject"))
            layoutExpandedSubject(f);
        else if (layoutStyle == QLatin1String("Content"))
            layoutContent(f);
        else if (layoutStyle == QLatin1String("PIP"))
            layoutPip(f);
    }
    emit layoutDone();
}

// Frees all slots and hands them out anew in display order, so tiles close up after a removal or a
// new order. Touched videos take no slot, though buildTileSlots() counted them when it chose the
// size.
void VideoLayoutManagerMobile::layoutTile(Frame &f)
{
    freeSlots();
    for (VideoRecord *rec : std::as_const(f.order)) {
        // Past the 200 slots: the lower-right corner, with the overflow.
        const TileSlot *slot = getTileSlot(rec->userID);
        const double x = slot ? slot->x : f.CW - marginRight - defaultWidth;
        const double y = slot ? slot->y : f.CH - f.mB - defaultHeight;
        place(rec->uv, x, y, defaultWidth, defaultHeight);
    }
}

// Looks for a grid whose cells suit the area's shape. In 1600 by 300 at 4:3, A is 400 and B is
// 100, so q is 4: each row is worth four columns. Five videos do not fit 1 by 4, so k becomes 2,
// and of the 8 possible columns only 3 are needed. Cells of 533 by 150 then give tiles of 200 by
// 150.
void VideoLayoutManagerMobile::layoutFit(Frame &f)
{
    const double n = double(f.order.size());
    const double A = std::floor(f.W / f.arW), B = std::floor(f.H / f.arH);
    if (A < 1 || B < 1) // narrower or lower than one aspect unit: nothing fits
        return;
    const double p = std::ceil(B / A), q = std::ceil(A / B);
    // The search runs up to and including A (or B): a grid of all the whole
    // aspect units may be the one that holds the videos. When none holds
    // them, the largest grid takes what fits and the rest are parked.
    double rows = 0, columns = 0;
    // In a tall area k counts columns and the other side is rows; otherwise k counts rows. The
    // factor is always the larger of the two ratios.
    const bool tall = q < p;
    const double limit = tall ? B : A, factor = tall ? p : q;
    for (double k = 1; k <= limit; ++k) {
        const double m = std::max(1.0, roundHalfUp(factor * k));
        if (m * k >= n || k == limit) {
            // When the grid is large enough, the other side is cut to what the videos need, so no
            // empty rows or columns take up space.
            const double other = m * k >= n ? std::ceil(n / k) : m;
            columns = tall ? k : other;
            rows = tall ? other : k;
            break;
        }
    }
    if (rows < 1 || columns < 1)
        return;
    const double cw = std::floor((f.W - f.columnGap * (columns - 1)) / columns);
    const double ch = std::floor((f.H - f.rowGap * (rows - 1)) / rows);
    // Wide gaps can use up more than the area, so negative cell sizes are raised to 0 before they
    // are adjusted.
    const AdjustedDimensions d = adjust(f, std::max(0.0, cw), std::max(0.0, ch));
    const qsizetype capacity = qsizetype(rows * columns);
    for (qsizetype i = 0; i < f.order.size(); ++i) {
        if (i >= capacity) {
            park(f.order[i]->uv, d.width, d.height);
            continue;
        }
        // Whole-number division fills the grid row by row: with three columns, index 4 is row 1,
        // column 1.
        const double row = double(i / qsizetype(columns)), column = double(i % qsizetype(columns));
        place(f.order[i]->uv, f.mL + column * (d.width + f.columnGap), f.mT + row * (d.height + f.rowGap), d.width,
              d.height);
    }
}

// Serves two styles: Horizontal shares the width among all videos, while Expanded Grid always
// reckons with two tiles and a fixed gap of 6, and parks the rest.
void VideoLayoutManagerMobile::layoutRow(Frame &f, bool expandedGrid)
{
    const double count = expandedGrid ? 2 : double(f.order.size());
    // A single video is sized as if there were two, so it takes about half the width and not all
    // of it.
    const double columns = count == 1 ? 2 : count;
    const double gap = expandedGrid ? 6 : f.columnGap;
    const double w0 = std::floor((f.W - gap * (columns - 1)) / columns);
    const AdjustedDimensions d = adjust(f, w0, std::floor(f.r * w0));
    const double w = d.width, h = d.height;
    // When the height had to be cut, the tiles are narrower than their shares and the row is
    // centred as a whole. One video in a width of 800 without a gap is 400 wide and starts at 200,
    // given enough height.
    double x = d.heightExceeded || count == 1 ? f.W / 2 - (gap * (count - 1) + w * count) / 2 : f.mL;
    const double y = f.H / 2 - h / 2 + f.mT;
    // A tile fits while it ends inside the area's right edge (margin included).
    const double right = f.mL + f.W;
    for (qsizetype i = 0; i < f.order.size(); ++i) {
        if (x + w > right || (expandedGrid && i >= 2))
            park(f.order[i]->uv, w, h);
        else
            place(f.order[i]->uv, x, y, w, h);
        // Advances for parked tiles too, so once one tile has passed the right edge the later ones
        // do not slip back in.
        x += w + gap;
    }
}

// The counterpart of layoutRow(): the height is shared out and the width follows from the ratio.
// For three videos in a height of 600 without gaps, h0 is 200 and the width 266; rounding down
// again on the way back makes the tiles 266 by 199.
void VideoLayoutManagerMobile::layoutVertical(Frame &f)
{
    const double n = double(f.order.size());
    const double rows = n == 1 ? 2 : n;
    const double h0 = std::floor((f.H - f.rowGap * (rows - 1)) / rows);
    const AdjustedDimensions d = adjust(f, std::floor((f.arW / f.arH) * h0), h0);
    const double w = d.width, h = d.height;
    const double x = f.W / 2 - w / 2;
    double y = n == 1 ? f.H / 2 - h / 2 : f.mT;
    // A tile fits while it ends above the area's bottom edge.
    const double bottom = f.mT + f.H;
    for (VideoRecord *rec : std::as_const(f.order)) {
        if (y + h > bottom)
            park(rec->uv, w, h);
        else
            place(rec->uv, x, y, w, h);
        y += h + f.rowGap;
    }
}

// Up to two videos stand side by side, and three or more use a two by two arrangement whose fifth
// and later videos are parked. The gaps come from the area's size, not from the padding set by
// setPadding().
void VideoLayoutManagerMobile::layoutGrid(Frame &f)
{
    const bool four = f.order.size() > 2;
    const double rowGap = std::floor(f.H * 0.03);
    const double columnGap = four ? std::floor(f.W * 0.02) : std::floor(f.W * 0.06);
    AdjustedDimensions d;
    if (four) {
        // Three gaps are taken off: above, between and below the rows. A height of 600 gives gaps
        // of 18 and rows of 273.
        const double h = std::floor((f.H - 3 * rowGap) / 2);
        d = adjust(f, std::floor((f.arW / f.arH) * h), h);
    } else {
        const double w = std::floor((f.W - 2 * columnGap) / 2);
        d = adjust(f, w, std::floor(f.r * w));
    }
    const double w = d.width, h = d.height;
    const double x0 = four ? f.W / 2 - w + f.mL : f.mL + std::floor(columnGap / 2);
    const double y0 = four ? f.mT + rowGap : f.H / 2 - h / 2 + f.mT;
    // The cells run left to right, then down. The last two are reached only in the four-cell case,
    // since the other one has at most two videos.
    const double xs[] = {x0, x0 + w + columnGap, x0, x0 + w + columnGap};
    const double ys[] = {y0, y0, y0 + h + rowGap, y0 + h + rowGap};
    for (qsizetype i = 0; i < f.order.size(); ++i) {
        if (i < 4)
            place(f.order[i]->uv, xs[i], ys[i], w, h);
        else
            park(f.order[i]->uv, w, h);
    }
}

// The first video in order is the subject. With one or two videos it stands large with a smaller
// second beside it; with more, the first two are equally large and the third and fourth are
// stacked at half height.
void VideoLayoutManagerMobile::layoutSubject(Frame &f)
{
    const bool many = f.order.size() > 2;
    const double columnGap = many ? 0 : std::floor(f.W * 0.03);
    const double w1 = std::floor(f.W * 0.4);
    const AdjustedDimensions large = adjust(f, w1, std::floor(f.r * w1));
    const double y0 = f.H / 2 - large.height / 2 + f.mT;
    if (!many) {
        // In a width of 1000 at 4:3, given enough height, the large tile is 400 wide and starts at
        // 150; the second starts at 580, after a gap of 30, and is 264 wide.
        const double x1 = std::floor(large.width * 0.375);
        place(f.order[0]->uv, x1, y0, large.width, large.height);
        if (f.order.size() > 1) {
            const double w2 = std::floor(large.width * 0.66);
            const AdjustedDimensions second = adjust(f, w2, std::floor(f.r * w2));
            place(f.order[1]->uv, x1 + large.width + columnGap, y0, second.width, second.height);
        }
        return;
    }
    place(f.order[0]->uv, 0, y0, large.width, large.height);
    place(f.order[1]->uv, large.width, y0, large.width, large.height);
    // Half the height gives half the width, so two large tiles and the small column fill the
    // width: 400, 400 and 200 in 1000. The two small ones together are as high as a large one.
    const double h3 = std::floor(large.height / 2);
    const AdjustedDimensions small = adjust(f, std::floor((f.arW / f.arH) * h3), h3);
    place(f.order[2]->uv, 2 * large.width, y0, small.width, small.height);
    if (f.order.size() > 3)
        place(f.order[3]->uv, 2 * large.width, y0 + small.height, small.width, small.height);
    for (qsizetype i = 4; i < f.order.size(); ++i)
        park(f.order[i]->uv, small.width, small.height);
}

// One large tile with a second of half its width, aligned at the top; the others are parked. In a
// width of 1000 at 4:3 the gap is 60. The first asks for 530 by 397 and becomes 529 by 397 by
// rounding, so the second starts at 649.
void VideoLayoutManagerMobile::layoutExpandedSubject(Frame &f)
{
    const double columnGap = std::floor(f.W * 0.06);
    const double w1 = std::floor(f.W * 0.53);
    const AdjustedDimensions first = adjust(f, w1, std::floor(f.r * w1));
    const double y = f.H / 2 - first.height / 2 + f.mT;
    place(f.order[0]->uv, columnGap, y, first.width, first.height);
    const double w2 = std::floor(first.width / 2);
    const AdjustedDimensions second = adjust(f, w2, std::floor(f.r * w2));
    if (f.order.size() > 1)
        place(f.order[1]->uv, 2 * columnGap + first.width, y, second.width, second.height);
    for (qsizetype i = 2; i < f.order.size(); ++i)
        park(f.order[i]->uv, second.width, second.height);
}

// Places at most two videos in a column to the right of a large free area and parks the others.
// Only the free area's size is worked out, to set where the column starts and how wide its tiles
// are. In a width of 1000 with enough height, that area is 700 wide and the column starts at 760.
void VideoLayoutManagerMobile::layoutContent(Frame &f)
{
    const double rowGap = std::floor(f.H * 0.06), columnGap = std::floor(f.W * 0.03);
    // The free area on the left, where nothing is placed.
    const double wc0 = std::floor(f.W * 0.7);
    const AdjustedDimensions free = adjust(f, wc0, std::floor(f.r * wc0));
    const double w0 = std::floor(free.width * 0.29);
    const AdjustedDimensions d = adjust(f, w0, std::floor(f.r * w0));
    const double x = 2 * columnGap + free.width, y = f.H / 2 - free.height / 2 + f.mT;
    place(f.order[0]->uv, x, y, d.width, d.height);
    if (f.order.size() > 1)
        place(f.order[1]->uv, x, y + d.height + rowGap, d.width, d.height);
    for (qsizetype i = 2; i < f.order.size(); ++i)
        park(f.order[i]->uv, d.width, d.height);
}

// Shows one video large, the client's own as an inset on it, and the rest as thumbnails at the
// bottom. The thumbnails come first because their rows decide how much height is left for the
// large one.
void VideoLayoutManagerMobile::layoutPip(Frame &f)
{
    // The centre: a held, untouched video; else the first in order that is
    // not the client's own.
    VideoRecord *centre = nullptr;
    VideoRecord *own = nullptr;
    for (VideoRecord *rec : std::as_const(f.order)) {
        if (rec->userID == s_CenterVidID)
            centre = rec;
        if (!s_ClientID.isEmpty() && rec->userID == s_ClientID)
            own = rec;
    }
    if (!centre) {
        // The choice is written back so that the same video stays the centre in later layouts. It
        // is cleared first, so no id is left over when the client's own video is the only one.
        s_CenterVidID.clear();
        for (VideoRecord *rec : std::as_const(f.order)) {
            if (rec != own) {
                centre = rec;
                s_CenterVidID = rec->userID;
                break;
            }
        }
    }
    // The client's own video named as the centre is shown as the centre, and
    // no inset is made of it.
    VideoRecord *inset = own != centre ? own : nullptr;

    // Counts the thumbnails. Nine make 7 columns and 2 rows; with none, rows is set to 0 directly,
    // which avoids dividing 0 by 0.
    const double t = double(f.order.size()) - (centre ? 1 : 0) - (inset ? 1 : 0);
    const double columns = t < 7 ? t : 7;
    const double rows = t > 0 ? std::ceil(t / columns) : 0;
    double w = 0, h = 0;
    if (rows > 0) {
        w = std::floor((f.W - f.columnGap * (columns - 1)) / columns);
        h = std::floor(f.r * w);
        // Thumbnails are held between 80 by 60 and 160 by 120, then cut to the ratio. Three in a
        // width of 800 without gaps would be 266 wide, but become 160 by 120.
        w = std::min(std::max(w, 80.0), 160.0);
        h = std::min(std::max(h, 60.0), 120.0);
        const double limitW = std::floor((f.arW / f.arH) * h), limitH = std::floor(f.r * w);
        w = std::min(w, limitW);
        h = std::min(h, limitH);
        double x0 = f.W / 2 - w / 2;
        if (columns > 1) {
            double rowWidth = columns * w + (columns - 1) * f.columnGap;
            const double step = w + f.columnGap;
            // The lower clamp can make a full row wider than the area, so tiles are dropped from
            // the row's width until it fits, which keeps the row centred. Seven at 80 in a width
            // of 300 shrink from 560 to 240, three to a row starting at 30. The test on step
            // prevents an endless loop if the gap is negative.
            while (rowWidth > f.W && step > 0)
                rowWidth -= step;
            x0 = f.W / 2 - rowWidth / 2;
        }
        // Rows stack upwards from the container's bottom edge; a row that
        // would start above the container's top is parked like a full one.
        double x = x0, y = f.CH - h;
        double row = 1;
        bool full = false;
        for (VideoRecord *rec : std::as_const(f.order)) {
            if (rec == centre || rec == inset)
                continue;
            // The number of rows was fixed beforehand and the large video's height depends on it,
            // so once the last row is full the remaining videos are parked and no row is added.
            if (!full && x + w > f.W) {
                if (row >= rows) {
                    full = true;
                } else {
                    ++row;
                    x = x0;
                    y -= h + f.rowGap;
                }
            }
            if (full || y < 0) {
                park(rec->uv, w, h);
                continue;
            }
            place(rec->uv, x, y, w, h);
            x += w + f.columnGap;
        }
    }
    if (!centre && !inset)
        return;
    const double block = h * rows + f.rowGap * (rows - 1);
    // The large video gets the height the thumbnail rows leave free: 480 of 600 with one row of
    // 120, which at 4:3 is 640 wide.
    const double mainH0 = rows > 0 ? std::floor(f.H - block) : f.H;
    const AdjustedDimensions main = adjust(f, std::floor((f.arW / f.arH) * mainH0), mainH0);
    // The rows can be higher than the area, which would make the size negative.
    const double mainW = std::max(0.0, main.width), mainH = std::max(0.0, main.height);
    const double x = f.W / 2 - mainW / 2;
    const double y = main.widthExceeded ? std::floor(f.H - block) / 2 - mainH / 2 + f.mT + f.mB : f.mT;
    double overlay = 0;
    if (centre) {
        place(centre->uv, x, y, mainW, mainH);
        // The inset is moved down by the height the centre tile reports for its overlay, so that
        // it starts below it; without a centre the shift is 0.
        overlay = centre->uv->overlayHeight();
    }
    if (inset) {
        // A quarter of the large video's width: 640 gives an inset of 160 by 120. With the
        // client's video alone there is no centre, but the inset is still measured against the
        // size one would have had.
        const double cw = std::floor(mainW / 4);
        const AdjustedDimensions d = adjust(f, cw, std::floor(f.r * cw));
        place(inset->uv, x, y + overlay, d.width, d.height);
    }
}
