#pragma once
// The seven selection editors every board registers, in their order, each a
// hidden child of the board's editor area.
#include <QList>

class QGraphicsItem;

namespace meetingboard {

class IBoard;
class IWhiteboardEditor;

QList<IWhiteboardEditor *> makeBoardEditors(IBoard *board, QGraphicsItem *editorArea);

} // namespace meetingboard
