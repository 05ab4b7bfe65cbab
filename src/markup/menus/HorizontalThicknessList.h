#pragma once
// The thickness picker of the settings bars: five line widths, collapsed to
// the current one. A thickness that is no entry can be set and is kept.
#include "SwatchStrip.h"

namespace markup {

class HorizontalThicknessList : public SwatchStrip {
    Q_OBJECT
public:
    static inline const QString THICKNESS_CHANGED = QStringLiteral("thicknessChanged");
    static const QList<int32_t> &thicknesses();

    explicit HorizontalThicknessList(QWidget *parent = nullptr);
    int32_t selectedThickness() const { return i_Thickness; }
    void setSelectedThickness(int32_t px);

signals:
    void thicknessChanged(int32_t px);

protected:
    QIcon iconFor(qint64 value) const override;
    qint64 currentValue() const override { return i_Thickness; }
    void pick(qint64 value) override;

private:
    int32_t i_Thickness = 5;
};

} // namespace markup
