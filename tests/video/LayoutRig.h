#pragma once
// A layout engine over a container and tiles with no pixels, under a
// virtual clock, and the layout it gave in the form "(x, y) wxh" per video
// ("parked" for a tile put above and left of the container).
#include "clock/Clock.h"
#include "video/LayoutContainer.h"
#include "video/LayoutTile.h"
#include "video/VideoLayoutManagerMobile.h"

#include <QStringList>
#include <map>
#include <memory>

struct LayoutRig {
    clk::VirtualClock clock;
    LayoutArea area;
    std::unique_ptr<VideoLayoutManagerMobile> engine;
    std::map<QString, std::unique_ptr<LayoutBox>> boxes;

    LayoutRig(double cw = 1000, double ch = 610, double left = 0, double right = 0, double top = 5, double bottom = 5)
        : area(cw, ch)
    {
        clk::Clock::install(&clock);
        engine = std::make_unique<VideoLayoutManagerMobile>(&area, left, right, top, bottom);
    }
    ~LayoutRig()
    {
        engine.reset();
        clk::Clock::install(nullptr);
    }

    LayoutBox *box(const QString &id) { return boxes.at(id).get(); }
    // Adds p1 .. pN without positioning (as a batch is added), then "own"
    // as the client's video when asked, and lays them out once.
    void addVideos(int n, bool own = false, double centreLabel = 20)
    {
        for (int i = 1; i <= n; ++i)
            add(QStringLiteral("p%1").arg(i), false, centreLabel);
        if (own)
            add(QStringLiteral("own"), true, 0);
    }
    bool add(const QString &id, bool client = false, double overlay = 0, bool position = false)
    {
        auto &b = boxes[id];
        if (!b)
            b = std::make_unique<LayoutBox>();
        b->setOverlayHeight(overlay);
        return engine->addVideo(id, id, b.get(), position, client);
    }
    static QString num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
    static QString rect(const LayoutBox &b)
    {
        if (b.tileX() == -b.tileWidth() && b.tileY() == -b.tileHeight() && b.tileWidth() > 0)
            return QStringLiteral("parked");
        return QStringLiteral("(%1, %2) %3x%4").arg(num(b.tileX()), num(b.tileY()), num(b.tileWidth()), num(b.tileHeight()));
    }
    // The layout in display order, "; " between videos.
    QString layout() const
    {
        QStringList out;
        for (const QString &id : engine->displayOrder())
            out << rect(*boxes.at(id));
        return out.join(QStringLiteral("; "));
    }
};
