#pragma once
// The colour picker of the settings bars: seven swatches, collapsed to the
// current colour. Setting the colour from code announces nothing.
#include "SwatchStrip.h"

namespace markup {

class HorizontalColorList : public SwatchStrip {
    Q_OBJECT
public:
    static inline const QString COLOR_CHANGED = QStringLiteral("colorChanged");
    static const QList<uint32_t> &colors();

    explicit HorizontalColorList(QWidget *parent = nullptr);
    uint32_t selectedColor() const { return i_Color; }
    void setSelectedColor(uint32_t rgb);

signals:
    void colorChanged(uint32_t rgb);

protected:
    QIcon iconFor(qint64 value) const override;
    qint64 currentValue() const override { return i_Color; }
    void pick(qint64 value) override;

private:
    uint32_t i_Color = 0x000000;
};

} // namespace markup
