#pragma once
// Splits a PDF into PNG page images with poppler's pdftoppm, in the
// background: pdftoppm's -progress lines ("page last file") become
// progress(page, last); finished() hands the pages in order, failed() says
// why. The work happens in a temporary folder that goes with the splitter.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

class QProcess;

namespace testpeer {

class PdfSplitter : public QObject {
    Q_OBJECT
public:
    explicit PdfSplitter(QObject *parent = nullptr);
    ~PdfSplitter() override;

    // `dpi` of the page images (pdftoppm's -r).
    void start(const QByteArray &pdf, int dpi = 50);

signals:
    void progress(int page, int last);
    void finished(const QList<QByteArray> &pages);
    void failed(const QString &why);

private:
    void readProgress();
    void done(int exitCode);

    QTemporaryDir m_dir;
    QProcess *m_process = nullptr;
    QByteArray m_pending;
};

} // namespace testpeer
