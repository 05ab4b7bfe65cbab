/*
 * Renders a scene area into a one-page PDF of the same size, written through QSaveFile so that the
 * target is replaced only on commit().
 */
#include "IPagePrinter.h"

#include <QGraphicsScene>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace meetingboard {

bool PdfPagePrinter::printPage(QGraphicsScene &scene, const QRectF &area)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    {
        // This scope ends the painter and then the writer, which completes the PDF before the file
        // is committed.
        QPdfWriter pdf(&file);
        // At 72 dots per inch one scene unit is one point.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(area.size().toSize().expandedTo({1, 1}), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        if (!painter.isActive()) {
            m_error = QStringLiteral("the PDF could not be started");
            file.cancelWriting();
            return false;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, area.width(), area.height()), area);
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

} // namespace meetingboard
