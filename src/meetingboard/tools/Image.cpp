/*
 * Shows a picture in an ImageHolder attached to the node and draws a frame around the box.
 * initShape creates the holder and draws nothing; drawShape loads, places and mirrors the picture
 * from the bag, so it has to run before anything shows.
 */
#include "Image.h"

#include "BoxTool.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/DrawingUtil.h"
#include "meetingboard/IBoard.h"
#include "meetingboard/ImageHolder.h"

#include <cmath>

namespace meetingboard {

namespace {
double finite(const Value &v)
{
    const double n = value::number(v);
    return std::isfinite(n) ? n : 0;
}
} // namespace

void Image::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    editor = QStringLiteral("imageEditor");
    for (const char *name : {"x", "y", "depth", "width", "height", "src", "lineSize", "lineColor"})
        registerProperty(QString::fromLatin1(name));
}

void Image::initShape(DisplayNode *node, PropertyBag &, bool)
{
    IBoard *board = getManager();
    auto *holder = new ImageHolder(board ? board->imageSources() : ImageSourcePolicy(), node);
    node->__img = holder;
}

void Image::drawShape(DisplayNode *node, PropertyBag &bag)
{
    Graphics &g = node->graphics();
    g.clear();
    BoxTool::applyStrokeAndFill(g, bag, QStringLiteral("lineColor"), false);
    const double w = finite(bag.getProperty(QStringLiteral("width")));
    const double h = finite(bag.getProperty(QStringLiteral("height")));
    const double x = finite(bag.getProperty(QStringLiteral("x")));
    const double y = finite(bag.getProperty(QStringLiteral("y")));
    IBoard *board = getManager();
    // The correction is looked up for the far edge, x + w, and added to the width, so the
    // picture's size can differ from the frame's, which uses the plain w and h.
    const double W = w + (board ? board->getXCorrectionFromValue(x + w) : 0);
    const double H = h + (board ? board->getYCorrectionFromValue(y + h) : 0);
    if (ImageHolder *holder = node->__img) {
        // A mirrored axis starts at the negative size and runs back to 0: W = -80 and H = 60 put
        // an 80 by 60 picture at (-80, 0). If either size is 0, nothing is mirrored.
        if (W < 0 && H < 0) {
            holder->DRAW_MODE = ImageHolder::DRAW_MODE_BOTH;
            holder->setPos(W, H);
        } else if (W < 0 && H > 0) {
            holder->DRAW_MODE = ImageHolder::DRAW_MODE_HORIZONTAL;
            holder->setPos(W, 0);
        } else if (W > 0 && H < 0) {
            holder->DRAW_MODE = ImageHolder::DRAW_MODE_VERTICAL;
            holder->setPos(0, H);
        } else {
            holder->DRAW_MODE = ImageHolder::DRAW_MODE_NORMAL;
            holder->setPos(0, 0);
        }
        const Value src = bag.getProperty(QStringLiteral("src"));
        holder->load(src.isString() ? src.toString() : QString());
        holder->setSize(std::abs(W), std::abs(H));
    }
    // The line style set above still holds, so this rectangle draws the frame along with its
    // transparent fill.
    g.beginFill(0, 0);
    DrawingUtil::drawRectangle(g, 0, 0, value::whole(w), value::whole(h));
    g.endFill();
}

} // namespace meetingboard
