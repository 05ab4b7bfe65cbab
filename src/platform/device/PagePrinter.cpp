/*
 * Draws an image on a single printer page and reports the result as a base::Status. printTo() does
 * the drawing for both printToPdf() and print(). print() returns while its dialog is still open;
 * the job runs when the dialog finishes, and its result comes through printed().
 */
#include "PagePrinter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace dev {

base::Status PagePrinter::printTo(QPrinter &printer, const QImage &page)
{
    if (page.isNull())
        return base::Error{QStringLiteral("printing: nothing to print")};
    QPainter painter;
    if (!painter.begin(&printer))
        return base::Error{QStringLiteral("printing: the printer cannot start (%1)").arg(printer.outputFileName())};
    const QRect area = painter.viewport();
    QSize size = page.size();
    // Smaller images are enlarged too. A 2000x1000 image on a 1000x1500 area becomes 1000x500,
    // with about 500 left free above and below.
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.drawImage(target, page);
    // Ended explicitly, since the painter's destructor could not report a failure.
    if (!painter.end())
        return base::Error{QStringLiteral("printing: the page could not be finished")};
    return {};
}

base::Status PagePrinter::printToPdf(const QString &path, const QImage &page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printTo(printer, page);
}

QImage PagePrinter::snapshot(QWidget *widget)
{
    // A null widget gives a null image, which printTo() refuses.
    return widget ? widget->grab().toImage() : QImage();
}

void PagePrinter::print(const QImage &page, QWidget *parent)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, printer, page](int result) {
        // Cancelling emits nothing.
        if (result == QDialog::Accepted) {
            const base::Status s = printTo(*printer, page);
            emit printed(s.ok(), s.error());
        }
    });
    // The dialog uses the printer, so it is freed only once the dialog is gone. Without a context
    // object this still runs if the PagePrinter goes first.
    connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}

} // namespace dev
