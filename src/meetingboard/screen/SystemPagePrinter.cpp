/*
 * Lets the user choose a printer, then paints the given scene area from the page's top left
 * corner.
 */
#include "SystemPagePrinter.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace meetingboard {

bool SystemPagePrinter::printPage(QGraphicsScene &scene, const QRectF &area)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QPainter painter(&printer);
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The page, scaled down to the printable area when it is larger.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The smallest factor wins. At 600 dpi the first is 8.33, which puts 72 scene units on an
    // inch; an area 800 wide on a page of 4800 pixels allows only 6.
    const double s = std::min({1.0 * printer.resolution() / 72, page.width() / area.width(), page.height() / area.height()});
    scene.render(&painter, QRectF(0, 0, area.width() * s, area.height() * s), area);
    return true;
}

} // namespace meetingboard
