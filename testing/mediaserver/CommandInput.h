#pragma once
// Commands read from a file descriptor (the command's standard input), one a
// line, as they come: a pipe from a benchmark or a person typing. Emits each
// line without its line end; `finished` when the input ends.
#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace mediaserver {

class CommandInput : public QObject {
    Q_OBJECT
public:
    explicit CommandInput(int fd, QObject *parent = nullptr);

signals:
    void command(const QString &line);
    void finished();

private:
    void readSome();

    int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};

} // namespace mediaserver
