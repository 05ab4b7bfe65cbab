#pragma once
// The move and resize animations of the layout engine's tiles, on the app's
// clock: each runs from the tile's position or size at its start to the
// target over its duration, stepped every frame (16 ms) and landing exactly
// on the target at the end. A new animation of a tile replaces its running
// one of the same kind from where that one had got to; setting a value at
// once (cancel) stops the running one, so it cannot overwrite it later.
#include "clock/Clock.h"

#include <QObject>
#include <memory>
#include <unordered_map>

class LayoutTile;

class TileAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr int FRAME_MS = 16;

    explicit TileAnimator(QObject *parent = nullptr) : QObject(parent) {}

    void move(LayoutTile *tile, double x, double y, int durationMs);
    void resize(LayoutTile *tile, double width, double height, int durationMs);
    void cancelMove(LayoutTile *tile);
    void cancelResize(LayoutTile *tile);

    bool isMoving(const LayoutTile *tile) const;
    bool isResizing(const LayoutTile *tile) const;
    int runningCount() const { return int(m_runs.size()); }

private:
    struct Run {
        std::weak_ptr<void> life;
        LayoutTile *tile = nullptr;
        bool resize = false;
        double fromA = 0, fromB = 0, toA = 0, toB = 0;
        qint64 start = 0;
        int duration = 0;
    };
    using Key = std::pair<const LayoutTile *, bool>;
    struct KeyHash {
        size_t operator()(const Key &k) const { return std::hash<const void *>()(k.first) ^ size_t(k.second); }
    };
    void start(LayoutTile *tile, bool resize, double a, double b, int durationMs);
    void step();
    static void apply(const Run &run, double fraction);

    std::unordered_map<Key, Run, KeyHash> m_runs;
    clk::Timer m_frame;
};
