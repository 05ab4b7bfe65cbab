#pragma once
// "imageEditor": the standard editor for pictures. The glow is set only once
// the picture has loaded, and Shift keeps the picture's aspect ratio (a
// square until it has loaded).
#include "StandardEditor.h"

namespace meetingboard {

class ImageEditor : public StandardEditor {
public:
    using StandardEditor::StandardEditor;
    QString getName() const override { return QStringLiteral("imageEditor"); }

protected:
    double squareFactor(bool fromWidth) const override;
    bool wantsGlow(const ShapePtr &shape) const override;
};

} // namespace meetingboard
