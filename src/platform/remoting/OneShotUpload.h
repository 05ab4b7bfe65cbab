#pragma once
// The body of one remoting call as an upload that can be read once and never
// rewound. Qt's HTTP layer sends a request again by itself when a connection
// drops before the answer; a body it cannot rewind makes it give up instead,
// so a call with effects (a chat line, a registration) reaches the gateway at
// most once and a dropped connection ends as an error.
#include <QByteArray>
#include <QIODevice>

namespace remoting {

class OneShotUpload : public QIODevice {
public:
    OneShotUpload(QByteArray body, QObject *parent);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_body.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_at = 0;
};

} // namespace remoting
