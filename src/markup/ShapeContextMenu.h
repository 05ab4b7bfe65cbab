#pragma once
// The markup canvas's context menu: "Edit Stamp...", "Bring to Front", the
// two flips, and cut, copy, paste and delete over the canvas's selection,
// with a clipboard of its own. Opening it selects the shape under the
// pointer (unless no tool is active) and shows only the items that apply.
// Pasted copies are placed at the pointer's offset from where the copy was
// made, selected, and announced with one "ShapePropsChanged" for their ids,
// so that the sync manager writes them at once.
#include <QMenu>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace markup {

class Whiteboard;

class ShapeContextMenu : public QObject {
    Q_OBJECT
public:
    static inline const QString EDIT_STAMP = QStringLiteral("Edit Stamp...");
    static inline const QString BRING_TO_FRONT = QStringLiteral("Bring to Front");
    static inline const QString FLIP_HORIZONTAL = QStringLiteral("Flip Horizontal");
    static inline const QString FLIP_VERTICAL = QStringLiteral("Flip Vertical");
    static inline const QString CUT = QStringLiteral("Cut Shape");
    static inline const QString COPY = QStringLiteral("Copy Shape");
    static inline const QString PASTE = QStringLiteral("Paste Shape");
    static inline const QString DELETE_SHAPE = QStringLiteral("Delete Shape");

    explicit ShapeContextMenu(Whiteboard *canvas);
    ~ShapeContextMenu() override;

    // The menu, made on the first call.
    QMenu *getContextMenu();
    // What opening the menu does: the selection under the pointer, then the items shown.
    void menuOpening();
    // The captions of the items shown, in order.
    QStringList shownCaptions() const;
    // Carries out the item with this caption.
    void trigger(const QString &caption);

    void flipImage(const QString &ids, const QString &caption);
    void copyShapes(const QString &ids, bool cut = false);
    void pasteClipbrdCnt();
    bool hasClipboard() const { return m_hasClipboard; }

private:
    Whiteboard *o_Whiteboard;
    std::unique_ptr<QMenu> o_ContextMenu;
    QList<std::pair<QString, QVariantMap>> o_ClipboardShapeProps;
    QPointF o_ClipboardOriginCoords;
    bool m_hasClipboard = false;
};

} // namespace markup
