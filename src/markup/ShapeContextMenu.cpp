/*
 * Builds the menu once, then refits it to the canvas at each opening: aboutToShow runs
 * menuOpening, which may change the selection and then sets the visibility of the items. A chosen
 * item reaches trigger by its caption, and trigger works on the canvas's current selection, a
 * string of ids joined by commas. Copied shapes are kept here as property maps, along with the
 * pointer position at copy time, which pasteClipbrdCnt needs to place the new shapes.
 */
#include "ShapeContextMenu.h"

#include "ToolBase.h"
#include "Whiteboard.h"
#include "events/ShapeEvent.h"

namespace markup {

ShapeContextMenu::ShapeContextMenu(Whiteboard *canvas) : o_Whiteboard(canvas) {}

ShapeContextMenu::~ShapeContextMenu() = default;

QMenu *ShapeContextMenu::getContextMenu()
{
    if (o_ContextMenu)
        return o_ContextMenu.get();
    o_ContextMenu = std::make_unique<QMenu>();
    const std::pair<QString, bool> items[] = {{EDIT_STAMP, false}, {BRING_TO_FRONT, true}, {FLIP_HORIZONTAL, true},
                                              {FLIP_VERTICAL, false}, {CUT, true},          {COPY, false},
                                              {PASTE, false},      {DELETE_SHAPE, true}};
    for (const auto &[caption, separated] : items) {
        if (separated)
            o_ContextMenu->addSeparator();
        QAction *a = o_ContextMenu->addAction(caption);
        // The caption is captured by value because items no longer exists when an action fires.
        connect(a, &QAction::triggered, this, [this, caption = caption] { trigger(caption); });
    }
    connect(o_ContextMenu.get(), &QMenu::aboutToShow, this, &ShapeContextMenu::menuOpening);
    return o_ContextMenu.get();
}

void ShapeContextMenu::menuOpening()
{
    QMenu *menu = getContextMenu();
    const bool active = o_Whiteboard->selectedTool() != Whiteboard::NO_TOOL;
    // Must come before the selection is read below, so that the items fit the shape under the
    // pointer. With no shape there, the earlier selection stays.
    if (active)
        if (const ToolBase *under = o_Whiteboard->getShapeUnderPoint(o_Whiteboard->stageMouseLoc()))
            o_Whiteboard->selectShapeByID(under->id());
    const bool selected = !o_Whiteboard->selectedShapeID().isEmpty();
    const QString cls = o_Whiteboard->selectedShapeClass();
    const bool flips = selected && cls != Whiteboard::TEXT && cls != Whiteboard::EXHIBIT_STAMP;
    for (QAction *a : menu->actions()) {
        const QString c = a->text();
        bool show = selected;
        if (c == EDIT_STAMP)
            show = o_Whiteboard->hasRegisteredTool(Whiteboard::EXHIBIT_STAMP) && cls == Whiteboard::EXHIBIT_STAMP;
        else if (c == FLIP_HORIZONTAL || c == FLIP_VERTICAL)
            show = flips;
        else if (c == PASTE)
            show = m_hasClipboard;
        // Separators have no text, so they match no caption and follow the selection. Without an
        // active tool everything is hidden, Paste included.
        a->setVisible(active && show);
    }
}

QStringList ShapeContextMenu::shownCaptions() const
{
    QStringList out;
    if (o_ContextMenu)
        for (const QAction *a : o_ContextMenu->actions())
            if (a->isVisible() && !a->isSeparator())
                out << a->text();
    return out;
}

void ShapeContextMenu::trigger(const QString &caption)
{
    const QString ids = o_Whiteboard->selectedShapeID();
    if (caption == EDIT_STAMP) {
        MarkupEvent e(Whiteboard::EDIT_EXHIBIT_STAMP);
        o_Whiteboard->dispatchEvent(e);
    } else if (caption == BRING_TO_FRONT) {
        o_Whiteboard->bringShapeToFront(ids);
    } else if (caption == FLIP_HORIZONTAL || caption == FLIP_VERTICAL) {
        flipImage(ids, caption);
    } else if (caption == CUT) {
        copyShapes(ids, true);
    } else if (caption == COPY) {
        copyShapes(ids);
    } else if (caption == PASTE) {
        pasteClipbrdCnt();
    } else if (caption == DELETE_SHAPE) {
        o_Whiteboard->deleteSelectedShape();
    }
}

void ShapeContextMenu::flipImage(const QString &ids, const QString &caption)
{
    if (ids.isEmpty())
        return;
    // The direction is taken from the caption's wording, so changing the text of FLIP_HORIZONTAL
    // can turn its action into a vertical flip.
    const QString direction = caption.contains(QLatin1String("Horizontal")) ? QStringLiteral("horizontal")
                                                                            : QStringLiteral("vertical");
    for (const QString &id : ids.split(QLatin1Char(',')))
        o_Whiteboard->flipShapeByID(id, direction);
}

void ShapeContextMenu::copyShapes(const QString &ids, bool cut)
{
    o_ClipboardShapeProps.clear();
    m_hasClipboard = true;
    o_ClipboardOriginCoords = o_Whiteboard->drawingAreaMouseLoc();
    if (!ids.isEmpty()) {
        for (const QString &id : ids.split(QLatin1Char(','))) {
            std::optional<QVariantMap> props = o_Whiteboard->getShapePropertiesByID(id);
            if (!props)
                continue;
            // Dropped so that a pasted shape does not carry the id of its source, which may still
            // be on the canvas.
            props->remove(QStringLiteral("id"));
            o_ClipboardShapeProps.append({id, *props});
        }
    }
    // Deletion comes last, since the properties are read from shapes still on the canvas.
    if (cut)
        o_Whiteboard->deleteSelectedShape();
}

void ShapeContextMenu::pasteClipbrdCnt()
{
    if (!m_hasClipboard)
        return;
    // Copying at (100, 50) and pasting at (130, 70) gives (30, 20), so a shape at x 10 lands at
    // 40. The clipboard is not changed, so a second paste is again measured from the copy
    // position.
    const QPointF offset = o_Whiteboard->drawingAreaMouseLoc() - o_ClipboardOriginCoords;
    QStringList made;
    for (const auto &[id, props] : std::as_const(o_ClipboardShapeProps)) {
        QVariantMap copy = props;
        copy.insert(QStringLiteral("x"), copy.value(QStringLiteral("x")).toDouble() + offset.x());
        copy.insert(QStringLiteral("y"), copy.value(QStringLiteral("y")).toDouble() + offset.y());
        if (const std::optional<QString> newId = o_Whiteboard->createShape(copy))
            made << *newId;
    }
    // If no shape could be made, the selection stays as it was and nothing is announced.
    if (made.isEmpty())
        return;
    const QString ids = made.join(QLatin1Char(','));
    o_Whiteboard->selectShapeByID(ids);
    ShapeEvent e(ShapeEvent::SHAPE_PROPS_CHANGED, true, false, ids);
    o_Whiteboard->dispatchEvent(e);
}

} // namespace markup
