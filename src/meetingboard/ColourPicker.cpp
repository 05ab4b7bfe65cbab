/*
 * Shows the current colour as the button's icon and lets a click replace it through the colour
 * dialog, with changed() emitted only by choose().
 */
#include "ColourPicker.h"

#include <QColorDialog>
#include <QPixmap>

namespace meetingboard {

ColourPicker::ColourPicker(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("colourPicker"));
    setToolTip(tr("Colour"));
    setSelectedColor(0);
    connect(this, &QToolButton::clicked, this, &ColourPicker::openDialog);
}

void ColourPicker::setSelectedColor(quint32 rgb)
{
    // Drops the top byte: 0xFF112233 is kept as 0x112233.
    m_rgb = rgb & 0xFFFFFF;
    QPixmap swatch(24, 24);
    swatch.fill(QColor::fromRgb(QRgb(m_rgb)));
    setIcon(QIcon(swatch));
}

void ColourPicker::choose(quint32 rgb)
{
    setSelectedColor(rgb);
    emit changed(m_rgb);
}

void ColourPicker::openDialog()
{
    const QColor c = QColorDialog::getColor(QColor::fromRgb(QRgb(m_rgb)), this, tr("Stamp colour"));
    // A cancelled dialog returns an invalid colour, so the old one stays.
    if (c.isValid())
        choose(c.rgb() & 0xFFFFFF);
}

} // namespace meetingboard
