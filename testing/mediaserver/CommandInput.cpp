#include "CommandInput.h"

#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace mediaserver {

CommandInput::CommandInput(int fd, QObject *parent)
    : QObject(parent), m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &CommandInput::readSome);
}

void CommandInput::readSome()
{
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // The end of the input (or an error): a last line without its end counts.
        m_notifier->setEnabled(false);
        if (!m_pending.isEmpty())
            emit command(QString::fromUtf8(std::exchange(m_pending, {})).trimmed());
        emit finished();
        return;
    }
    m_pending.append(buf, n);
    qsizetype at;
    while ((at = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(at);
        m_pending.remove(0, at + 1);
        emit command(QString::fromUtf8(line).trimmed());
    }
    // A line longer than any command is dropped rather than kept growing.
    if (m_pending.size() > 4096)
        m_pending.clear();
}

} // namespace mediaserver
