/*
 * Launches pdftoppm on a temporary copy of the PDF and reports through signals. start() writes the
 * input and wires up the process, readProgress() parses stderr as it arrives, and done() reads the
 * images back once the process ends. m_pending carries an unfinished stderr line from one read to
 * the next. Call start() once per object, since it replaces m_process and reuses the folder.
 */
#include "PdfSplitter.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace testpeer {

PdfSplitter::PdfSplitter(QObject *parent) : QObject(parent) {}

PdfSplitter::~PdfSplitter()
{
    // Disconnected first, because kill() and the wait can emit finished(), which would run done()
    // on an object being destroyed.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void PdfSplitter::start(const QByteArray &pdf, int dpi)
{
    QFile in(m_dir.filePath(QStringLiteral("in.pdf")));
    if (!m_dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size()) {
        // Queued, so failed() comes after start() has returned and reaches slots the caller
        // connects afterwards.
        QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("cannot write the PDF to split")); }, Qt::QueuedConnection);
        return;
    }
    // Closing flushes the buffered bytes, so pdftoppm finds the whole PDF on disk.
    in.close();
    m_process = new QProcess(this);
    connect(m_process, &QProcess::readyReadStandardError, this, &PdfSplitter::readProgress);
    connect(m_process, &QProcess::finished, this, &PdfSplitter::done);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // No finished() follows a failed start, so done() would not report it.
        if (e == QProcess::FailedToStart)
            emit failed(QStringLiteral("pdftoppm did not start: ") + m_process->errorString());
    });
    m_process->start(QStringLiteral("pdftoppm"), {QStringLiteral("-progress"), QStringLiteral("-png"), QStringLiteral("-r"),
                                                  QString::number(dpi), in.fileName(), m_dir.filePath(QStringLiteral("page"))});
}

void PdfSplitter::readProgress()
{
    m_pending += m_process->readAllStandardError();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // A line "3 12 page-03.png" gives progress(3, 12); lines without two leading numbers, such
        // as warnings, are dropped.
        const QList<QByteArray> parts = m_pending.left(end).simplified().split(' ');
        m_pending.remove(0, end + 1);
        bool okPage = false, okLast = false;
        const int page = parts.value(0).toInt(&okPage);
        const int last = parts.value(1).toInt(&okLast);
        if (okPage && okLast && last > 0)
            emit progress(page, last);
    }
}

void PdfSplitter::done(int exitCode)
{
    readProgress();
    if (exitCode != 0) {
        emit failed(QStringLiteral("pdftoppm failed (%1): %2").arg(exitCode).arg(QString::fromLocal8Bit(m_pending)));
        return;
    }
    QStringList names = QDir(m_dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    QCollator order;
    // Compares digit runs as numbers, so page-2 sorts before page-10.
    order.setNumericMode(true);
    std::sort(names.begin(), names.end(), order);
    QList<QByteArray> pages;
    for (const QString &name : names) {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            emit failed(QStringLiteral("cannot read ") + name);
            return;
        }
        pages << f.readAll();
    }
    emit finished(pages);
}

} // namespace testpeer
