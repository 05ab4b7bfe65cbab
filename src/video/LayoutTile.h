#pragma once
// A tile as the layout engine sees it: a component of the tile container with
// a position and size in reals (the container's coordinates), a visibility,
// and the height of the overlay its top edge keeps (the name label that the
// "PIP" style keeps the own video below). The engine owns no tile; it holds a
// weak lifetime token of each, so a tile that its screen deletes before
// removing it from the engine is skipped, never touched.
#include <memory>

class LayoutTile {
public:
    LayoutTile() = default;
    LayoutTile(const LayoutTile &) = delete;
    LayoutTile &operator=(const LayoutTile &) = delete;
    virtual ~LayoutTile() = default;

    virtual double tileX() const = 0;
    virtual double tileY() const = 0;
    virtual double tileWidth() const = 0;
    virtual double tileHeight() const = 0;
    virtual void setTilePosition(double x, double y) = 0;
    virtual void setTileSize(double width, double height) = 0;
    virtual bool tileVisible() const = 0;
    virtual void setTileVisible(bool visible) = 0;
    virtual double overlayHeight() const { return 0; }

    // Expires when the tile is destroyed.
    std::weak_ptr<void> lifetime() const { return m_life; }

private:
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// A tile with no pixels: the geometry alone (tests, benchmarks, and any
// caller that lays out something other than video).
class LayoutBox : public LayoutTile {
public:
    LayoutBox(double width = 320, double height = 240) : m_w(width), m_h(height) {}
    double tileX() const override { return m_x; }
    double tileY() const override { return m_y; }
    double tileWidth() const override { return m_w; }
    double tileHeight() const override { return m_h; }
    void setTilePosition(double x, double y) override { m_x = x, m_y = y; }
    void setTileSize(double width, double height) override { m_w = width, m_h = height; }
    bool tileVisible() const override { return m_visible; }
    void setTileVisible(bool visible) override { m_visible = visible; }
    double overlayHeight() const override { return m_overlay; }
    void setOverlayHeight(double h) { m_overlay = h; }

private:
    double m_x = 0, m_y = 0, m_w, m_h, m_overlay = 0;
    bool m_visible = true;
};
