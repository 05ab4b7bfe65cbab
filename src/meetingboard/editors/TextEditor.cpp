/*
 * Turns a selected text shape's field into an in-place editor and back. Selecting opens the field
 * for typing and ties its contentsChanged signal to onTextChange, which copies the text into the
 * property bag and has the shape save it. Deselecting cuts that tie first and then closes the
 * field. The sprite's _focs and _foce hold the caret range: pressInside sets them, and
 * restoreRange puts them back into the field.
 */
#include "TextEditor.h"

#include "../DisplayNode.h"
#include "../ShapeRef.h"
#include "../TextField.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QPen>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace meetingboard {

TextEditor::TextEditor(IBoard *owner) : FixedSizeEditor(owner, 45, 20)
{
    m_squares = false;
    m_glow = false;
    m_outlinesOnly = true;
    delete _hitArea.outer;
    delete _hitArea.inner;
    // Drops the two dangling pointers before make builds the replacements.
    _hitArea = {};
    _hitArea.make(this, false);
    m_centerHook = new QGraphicsEllipseItem(0, 0, 8, 8, this); // above the eight hooks
    m_centerHook->setPen(QPen(Qt::black, 2));
    m_centerHook->setBrush(QColor(0xFF, 0xFF, 0xFF));
    m_centerHook->setAcceptedMouseButtons(Qt::NoButton);
}

TextEditor::~TextEditor()
{
    // The connection's context object is the field, not this editor, so it could outlive the
    // editor and call into a destroyed object.
    QObject::disconnect(m_changes);
}

TextField *TextEditor::field() const
{
    return _shape && _shape->sprite ? _shape->sprite->__txt : nullptr;
}

void TextEditor::onSelect(const ShapePtr &shape)
{
    if (shape && shape->sprite && shape->sprite->__txt) {
        TextField *f = shape->sprite->__txt;
        // Selecting again without a deselect would otherwise leave two connections, and each typed
        // change would be saved twice.
        QObject::disconnect(m_changes);
        f->setTextInteractionFlags(Qt::TextEditorInteraction);
        m_changes = QObject::connect(f->document(), &QTextDocument::contentsChanged, f, [this, f] {
            if (!f->isSettingText() && field() == f)
                onTextChange();
        });
        if (f->toPlainText().isEmpty())
            f->setShownText(QStringLiteral("Text"));
        // Set before restoreRange, which finds the field through _shape.
        _shape = shape;
        restoreRange();
    }
    FixedSizeEditor::onSelect(shape);
}

void TextEditor::restoreRange()
{
    TextField *f = field();
    if (!f)
        return;
    // characterCount() includes the closing paragraph separator: "Text" counts 5, so the last
    // caret position is 4 and a stored 9 is clamped to it.
    const int end = f->document()->characterCount() - 1;
    QTextCursor c(f->document());
    c.setPosition(std::clamp(_shape->sprite->_focs, 0, std::max(end, 0)));
    c.setPosition(std::clamp(_shape->sprite->_foce, 0, std::max(end, 0)), QTextCursor::KeepAnchor);
    f->setTextCursor(c);
}

void TextEditor::onTextChange()
{
    TextField *f = field();
    if (!f)
        return;
    _shape->propertyBag().setProperty(QStringLiteral("text"), f->toPlainText());
    _shape->saveWithoutSync(false);
    positionHooks();
}

bool TextEditor::pressInside(const QPointF &local)
{
    TextField *f = field();
    if (!f)
        return false;
    // The caret goes where the press landed; the field takes the keys.
    const int at = f->document()->documentLayout()->hitTest(f->mapFromParent(_shape->sprite->mapFromParent(pos() + local)),
                                                            Qt::FuzzyHit);
    QTextCursor c(f->document());
    // hitTest gives -1 when it finds no position; the caret then goes to the start.
    c.setPosition(std::max(at, 0));
    f->setTextCursor(c);
    f->setFocus(Qt::MouseFocusReason);
    _shape->sprite->_focs = _shape->sprite->_foce = c.position();
    return true;
}

void TextEditor::onDeselect()
{
    if (TextField *f = field()) {
        // Cut before the text is touched, so the placeholder set below is not taken for typing and
        // saved.
        QObject::disconnect(m_changes);
        f->setTextInteractionFlags(Qt::NoTextInteraction);
        QTextCursor c = f->textCursor();
        c.clearSelection();
        f->setTextCursor(c);
        f->clearFocus();
        if (f->toPlainText().isEmpty())
            f->setShownText(QStringLiteral("Text"));
    }
    FixedSizeEditor::onDeselect();
}

} // namespace meetingboard
