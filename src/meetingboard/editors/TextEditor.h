#pragma once
// "textEditor": edits a text shape in place. The stamp editor's rules with a
// 45 by 20 minimum, no squares and no glow; the hit area is its two outlines
// (presses inside go to the text field) and a centre hook moves the shape.
// While selected, the field is editable; every typed change goes into the
// bag's "text" and out through the shape's deferred save, without a redraw.
#include "FixedSizeEditor.h"

#include <QMetaObject>

namespace meetingboard {

class TextField;

class TextEditor : public FixedSizeEditor {
public:
    explicit TextEditor(IBoard *owner);
    ~TextEditor() override;
    QString getName() const override { return QStringLiteral("textEditor"); }
    void onSelect(const ShapePtr &shape) override;
    void onDeselect() override;
    // The field's text changed (typed).
    void onTextChange();

protected:
    bool pressInside(const QPointF &local) override;
    void afterMoveStep() override { restoreRange(); }
    void afterRelease() override { restoreRange(); }

private:
    TextField *field() const;
    void restoreRange();

    QMetaObject::Connection m_changes;
};

} // namespace meetingboard
