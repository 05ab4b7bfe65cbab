/*
 * Runs tile moves and resizes from one shared repeating timer. The public calls go through start,
 * which records a run under the tile and its kind, so a move and a resize of one tile coexist.
 * Each frame, step works out progress from the clock and hands it to apply.
 */
#include "TileAnimator.h"

#include "LayoutTile.h"

#include <algorithm>

void TileAnimator::move(LayoutTile *tile, double x, double y, int durationMs)
{
    start(tile, false, x, y, durationMs);
}

void TileAnimator::resize(LayoutTile *tile, double width, double height, int durationMs)
{
    start(tile, true, width, height, durationMs);
}

void TileAnimator::cancelMove(LayoutTile *tile)
{
    m_runs.erase({tile, false});
}

void TileAnimator::cancelResize(LayoutTile *tile)
{
    m_runs.erase({tile, true});
}

bool TileAnimator::isMoving(const LayoutTile *tile) const
{
    return m_runs.count({tile, false}) != 0;
}

bool TileAnimator::isResizing(const LayoutTile *tile) const
{
    return m_runs.count({tile, true}) != 0;
}

void TileAnimator::start(LayoutTile *tile, bool resize, double a, double b, int durationMs)
{
    clk::Clock &clock = clk::Clock::instance();
    Run run;
    run.life = tile->lifetime();
    run.tile = tile;
    run.resize = resize;
    run.fromA = resize ? tile->tileWidth() : tile->tileX();
    run.fromB = resize ? tile->tileHeight() : tile->tileY();
    run.toA = a;
    run.toB = b;
    run.start = clock.nowMs();
    // Negative durations become 0 and are applied at once below, so step never divides by zero.
    run.duration = std::max(0, durationMs);
    if (run.duration == 0) {
        m_runs.erase({tile, resize});
        apply(run, 1);
        return;
    }
    m_runs[{tile, resize}] = run;
    if (!m_frame.isActive())
        m_frame = clock.repeating(FRAME_MS, [this] { step(); }, this);
}

void TileAnimator::apply(const Run &run, double fraction)
{
    const double a = run.fromA + (run.toA - run.fromA) * fraction;
    const double b = run.fromB + (run.toB - run.fromB) * fraction;
    // At the end the target itself is used, so rounding in the interpolation can't leave the tile
    // slightly off.
    if (run.resize)
        run.tile->setTileSize(fraction >= 1 ? run.toA : a, fraction >= 1 ? run.toB : b);
    else
        run.tile->setTilePosition(fraction >= 1 ? run.toA : a, fraction >= 1 ? run.toB : b);
}

void TileAnimator::step()
{
    // The values are set after the walk: a tile's setter may call back here.
    const qint64 now = clk::Clock::instance().nowMs();
    std::vector<std::pair<Run, double>> due;
    due.reserve(m_runs.size());
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        const Run &run = it->second;
        if (run.life.expired()) {
            it = m_runs.erase(it);
            continue;
        }
        // Progress follows elapsed time, not frame count, so late frames don't stretch a run. For
        // example, 50 ms into a 200 ms move from 100 to 300 gives 0.25, so 150.
        const double fraction = std::min(1.0, double(now - run.start) / run.duration);
        due.emplace_back(run, fraction);
        it = fraction >= 1 ? m_runs.erase(it) : std::next(it);
    }
    for (const auto &[run, fraction] : due) {
        // Checked again because a setter earlier in this loop may have destroyed the tile.
        if (!run.life.expired())
            apply(run, fraction);
    }
    // Tested after the setters, since one of them may have started a new run that still needs the
    // timer.
    if (m_runs.empty())
        m_frame.stop();
}
