#pragma once
// An event of the file-storage client: its type text, and for the two
// progress events the numbers loaded and total.
#include <QString>

class FileTransferEvent {
public:
    explicit FileTransferEvent(const QString &type, qint64 loaded = 0, qint64 total = 0)
        : m_type(type), bytesLoaded(loaded), bytesTotal(total)
    {
    }
    QString type() const { return m_type; }

private:
    QString m_type;

public:
    qint64 bytesLoaded;
    qint64 bytesTotal;
};
