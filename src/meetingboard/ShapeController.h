#pragma once
// The board's shape interface and the source of its shape, selection and
// clipboard events: creating shapes by tool name, flips, the clipboard (cut,
// copy, paste), bring to front and delete. Everything reaching the others
// goes through the connection manager. While the board is not connected a
// paste returns false and keeps the clipboard, and createShape returns false.
#include "BoardEventDispatcher.h"
#include "BoardValue.h"
#include "ShapeClone.h"

#include <QList>
#include <QPointF>
#include <optional>

namespace meetingboard {

class IBoardConnection;
class IBoard;

class ShapeController : public BoardEventDispatcher {
    Q_OBJECT
public:
    ShapeController(IBoard *board, IBoardConnection *connection, QObject *parent = nullptr);

    // False when creation is off or nothing was sent; `error` (when given)
    // gets "No such shape type" or the missing required property.
    bool createShape(const QString &toolName, const Value &properties, QString *error = nullptr);

    void flipShapeHorizontally(const ShapePtr &shape) { flip(shape, true); }
    void flipShapeVertically(const ShapePtr &shape) { flip(shape, false); }
    void flipShapesHorizontally(const QList<ShapePtr> &shapes) { flipGroup(shapes, true); }
    void flipShapesVertically(const QList<ShapePtr> &shapes) { flipGroup(shapes, false); }
    void flipSelectedHorizontally();
    void flipSelectedVertically();

    void copy();
    void cut();
    void copyShapes(const QList<ShapePtr> &shapes);
    void cutShapes(const QList<ShapePtr> &shapes);
    bool paste() { return pasteAtPoint(0, 0); }
    bool pasteAtPoint(int x, int y);
    bool pasteAtOffset(int dx, int dy);
    bool hasClipboardItems() const { return m_clipboard && !m_clipboard->isEmpty(); }
    int clipboardSize() const { return m_clipboard ? int(m_clipboard->size()) : 0; }

    void bringSelectedToFront();
    void deleteSelected();
    void deleteShape(const ShapePtr &shape);
    void deleteShapes(const QList<ShapePtr> &shapes);
    void bringShapeToFront(const ShapePtr &shape);
    // Several: "br"; one: "r"; none: nothing.
    void bringShapesToFront(const QList<ShapePtr> &shapes);

    QList<ShapePtr> selectedShapes() const;
    bool hasSelectedShapes() const { return !selectedShapes().isEmpty(); }
    QList<ShapePtr> allShapes() const;
    QString getShapeType(const ShapePtr &shape) const;
    Value getShapeProperty(const ShapePtr &shape, const QString &name) const;
    void setShapeProperty(const ShapePtr &shape, const QString &name, const Value &value, bool save);
    QPointF getShapeLocation(const ShapePtr &shape) const;
    // Sets "x" and "y" and saves; the node moves when the server's update comes back.
    void setShapeLocation(const ShapePtr &shape, const QPointF &point);
    // Only while the board allows selection.
    void selectShape(const ShapePtr &shape);
    void selectShapes(const QList<ShapePtr> &shapes);
    // Closes the selection's editor and shows the "Select" bar with no shape.
    void deselectShapes();

private:
    void flip(const ShapePtr &shape, bool horizontal);
    void flipGroup(const QList<ShapePtr> &shapes, bool horizontal);
    void deleteList(const QList<ShapePtr> &shapes);
    void clipboardChanged();

    IBoard *m_board;
    IBoardConnection *m_connection;
    std::optional<QList<ShapeClone>> m_clipboard;
    bool m_fromCut = false;
};

} // namespace meetingboard
