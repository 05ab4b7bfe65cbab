#pragma once
// The text tool: a word-wrapped plain-text field on the node, never smaller
// than 45 by 20; "Text" stands in for an empty text. Font sizes are indexes
// into a table of points; an index outside it keeps the size the field had.
#include "meetingboard/WhiteboardTool.h"

class QFont;

namespace meetingboard {

class Text : public WhiteboardTool {
public:
    static constexpr int kMinWidth = 45;
    static constexpr int kMinHeight = 20;
    static constexpr int kMaxTextChars = 100000;

    void init(IBoard *board) override;
    QString getName() const override { return QStringLiteral("Text"); }
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;

    // The points of a size index, or 0 outside 0..15.
    static int pointsOf(int index);
    // The bag's font, size, bold, italic and underline applied to `format`.
    static void applyFormat(QFont &format, const PropertyBag &bag);
};

} // namespace meetingboard
