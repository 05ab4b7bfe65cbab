// The split status: one plain TCP connection to the service's split-status
// port, one request, and a chunked answer read by SplitStatusReader.
#include "ExhibitFileTransfer.h"

#include "SplitStatusReader.h"

#include <QTcpSocket>
#include <QUrl>

void ExhibitFileTransfer::monitorFileSplitStatus(qint64 fileId)
{
    if (!guard())
        return;
    releaseSplit(); // a running query ends without an event
    m_splitId = QString::number(fileId);
    m_splitReader = std::make_unique<SplitStatusReader>();
    m_split = new QTcpSocket(this);
    m_split->setReadBufferSize(64 * 1024);
    connect(m_split, &QTcpSocket::connected, this, &ExhibitFileTransfer::splitConnected);
    connect(m_split, &QTcpSocket::readyRead, this, &ExhibitFileTransfer::splitRead);
    connect(m_split, &QTcpSocket::disconnected, this, &ExhibitFileTransfer::splitClosed);
    connect(m_split, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            splitClosed();
        else
            splitFailed(m_split->errorString());
    });
    // The domain may carry a port of its own (the web port): the split status has its own.
    const QString host = QUrl(QStringLiteral("tcp://") + fileDomain()).host();
    m_split->connectToHost(host, m_splitStatusPort);
    if (m_stallTimeoutMs > 0) {
        // The split may take long: only a connection that never answers at all ends here.
        m_splitStall = clk::Clock::instance().singleShot(m_stallTimeoutMs, [this] {
            if (m_split && m_split->state() != QAbstractSocket::ConnectedState)
                splitFailed(QStringLiteral("no connection within %1 ms").arg(m_stallTimeoutMs));
        }, this);
    }
}

void ExhibitFileTransfer::splitConnected()
{
    const QString host = fileDomain();
    m_split->write(SplitStatusReader::request(fileDirectory(), fileSplitStatusName(), std::exchange(m_splitId, {}), host));
}

void ExhibitFileTransfer::splitRead()
{
    while (m_split && m_split->bytesAvailable() > 0) {
        QPointer<QTcpSocket> socket(m_split);
        const auto step = m_splitReader->read(m_split->read(16 * 1024));
        for (double percent : step.percentages) {
            dispatch(FILE_SPLIT_PROGRESS, qint64(percent), 100);
            if (m_split != socket)
                return; // a listener started another query or released this one
        }
        if (step.outcome == SplitStatusReader::Outcome::Complete) {
            releaseSplit();
            dispatch(FILE_SPLIT_COMPLETE);
            return;
        }
        if (step.outcome == SplitStatusReader::Outcome::Failed) {
            splitFailed(step.error);
            return;
        }
    }
}

void ExhibitFileTransfer::splitClosed()
{
    if (!m_split)
        return;
    splitRead();
    if (!m_split)
        return;
    const auto step = m_splitReader->finish();
    for (double percent : step.percentages)
        dispatch(FILE_SPLIT_PROGRESS, qint64(percent), 100);
    if (!m_split)
        return;
    if (step.outcome == SplitStatusReader::Outcome::Complete) {
        releaseSplit();
        dispatch(FILE_SPLIT_COMPLETE);
    } else {
        splitFailed(step.error);
    }
}

void ExhibitFileTransfer::splitFailed(const QString &why)
{
    releaseSplit();
    m_errorMessage = why;
    dispatch(FILE_SPLIT_ERROR);
}

void ExhibitFileTransfer::releaseSplit()
{
    m_splitStall.stop();
    if (m_split) {
        m_split->disconnect(this);
        m_split->abort();
        m_split->deleteLater();
    }
    m_split = nullptr;
    m_splitReader.reset();
}
