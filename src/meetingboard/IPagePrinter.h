#pragma once
// Where the board prints a page: the platform's print job. A job that does
// not start (the user cancelled, no printer, the file cannot be written)
// prints nothing.
#include <QString>

class QGraphicsScene;
class QRectF;

namespace meetingboard {

class IPagePrinter {
public:
    virtual ~IPagePrinter() = default;
    // Prints `area` of `scene` as one page; false when the job did not start.
    virtual bool printPage(QGraphicsScene &scene, const QRectF &area) = 0;
};

// Prints to a PDF file (written whole or not at all).
class PdfPagePrinter : public IPagePrinter {
public:
    explicit PdfPagePrinter(QString path) : m_path(std::move(path)) {}
    bool printPage(QGraphicsScene &scene, const QRectF &area) override;
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

} // namespace meetingboard
