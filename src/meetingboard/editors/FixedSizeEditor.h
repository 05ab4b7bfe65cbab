#pragma once
// "fixedSizeEditor", the stamps' editor: the standard editor with no size
// below 20 by 20; a left or top edge keeps room for the minimum.
#include "StandardEditor.h"

namespace meetingboard {

class FixedSizeEditor : public StandardEditor {
public:
    explicit FixedSizeEditor(IBoard *owner, double minWidth = 20, double minHeight = 20) : StandardEditor(owner)
    {
        m_minWidth = minWidth;
        m_minHeight = minHeight;
    }
    QString getName() const override { return QStringLiteral("fixedSizeEditor"); }
};

} // namespace meetingboard
