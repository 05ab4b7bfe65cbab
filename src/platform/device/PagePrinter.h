#pragma once
// One-page printing: a picture (or a widget's look) scaled to fit one page,
// centred, keeping its proportions. print() asks the user for the printer
// (non-modal dialog); printTo() prints on a printer set up by the caller,
// e.g. one writing a PDF file.
#include "base/Expected.h"

#include <QImage>
#include <QObject>

class QPrinter;
class QWidget;

namespace dev {

class PagePrinter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static base::Status printTo(QPrinter &printer, const QImage &page);
    static base::Status printToPdf(const QString &path, const QImage &page);
    static QImage snapshot(QWidget *widget);

    // Opens the print dialog over `parent`; the job follows the user's choice.
    void print(const QImage &page, QWidget *parent = nullptr);

signals:
    void printed(bool ok, const QString &error);
};

} // namespace dev
