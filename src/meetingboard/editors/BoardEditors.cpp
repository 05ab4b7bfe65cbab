/*
 * Creates a board's editors and hands them to the editor area. The returned list holds plain
 * pointers: a graphics item deletes its children, so the area owns the editors and the caller must
 * not use the list after the area is gone.
 */
#include "BoardEditors.h"

#include "BasicEditor.h"
#include "BlankEditor.h"
#include "FixedSizeEditor.h"
#include "ImageEditor.h"
#include "LineEditor.h"
#include "StandardEditor.h"
#include "TextEditor.h"

namespace meetingboard {

QList<IWhiteboardEditor *> makeBoardEditors(IBoard *board, QGraphicsItem *editorArea)
{
    const QList<IWhiteboardEditor *> editors{new BasicEditor(board),     new LineEditor(board),
                                             new StandardEditor(board),  new BlankEditor(board),
                                             new TextEditor(board),      new FixedSizeEditor(board),
                                             new ImageEditor(board)};
    for (IWhiteboardEditor *e : editors) {
        e->setVisible(false);
        e->setParentItem(editorArea);
    }
    return editors;
}

} // namespace meetingboard
