#pragma once
// A markup canvas over a drawing area on a stage, offscreen, for tests.
#include "Whiteboard.h"
#include "display/Container.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"

#include <QStringList>
#include <memory>
#include <utility>

namespace markup::testing {
// A stage with a 400 x 300 drawing area at (10, 10) and a canvas over it,
// recording every event the canvas sends as "type" or "type:ids".
struct Fixture {
    Stage stage{QSize(420, 320)};
    std::shared_ptr<Container> area = std::make_shared<Container>(QSizeF(400, 300));
    std::unique_ptr<Whiteboard> board;
    QStringList log;

    Fixture()
    {
        area->move(10, 10);
        stage.addChild(area);
        board = std::make_unique<Whiteboard>(&stage, area);
        for (const QString &t : {Whiteboard::SELECTED_TOOL_READY, Whiteboard::SHAPE_SELECTED,
                                 Whiteboard::BACKGROUND_ADDED, Whiteboard::BACKGROUND_REMOVED,
                                 Whiteboard::BACKGROUND_ROTATED, Whiteboard::SNAPSHOT_READY})
            board->addEventListener(t, [this](MarkupEvent &e) { log << e.type(); });
        for (const QString &t : {ShapeEvent::SHAPE_PROPS_CHANGED, ShapeEvent::SHAPE_INDEX_CHANGED,
                                 ShapeEvent::SHAPE_DELETED, ShapeEvent::SHAPE_MOVE, ShapeEvent::SHAPE_RESIZE})
            board->addEventListener(t, [this](MarkupEvent &e) {
                log << e.type() + ":" + static_cast<ShapeEvent &>(e).shapeID();
            });
    }
    QString add(const QString &id, const QString &cls, int x, int y, int w = 40, int h = 30)
    {
        return *board->createShape(QVariantMap{{"id", id}, {"className", cls}, {"x", x}, {"y", y},
                                               {"width", w}, {"height", h}, {"fillColor", 0x3366CCu}});
    }
    QStringList takeLog() { return std::exchange(log, {}); }
};
} // namespace markup::testing
