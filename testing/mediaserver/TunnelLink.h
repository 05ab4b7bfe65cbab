#pragma once
// A ByteLink of one tunnel session: writes wait in the session's outbox until
// the client's next request collects them.
#include "ByteLink.h"

#include <QByteArray>
#include <functional>

namespace mediaserver {

class TunnelLink : public ByteLink {
public:
    TunnelLink(std::function<void(const QByteArray &)> write, std::function<void()> close)
        : m_write(std::move(write)), m_close(std::move(close))
    {
    }
    void write(const QByteArray &bytes) override { m_write(bytes); }
    void close() override { m_close(); }
    QString transport() const override { return QStringLiteral("rtmpt"); }

private:
    std::function<void(const QByteArray &)> m_write;
    std::function<void()> m_close;
};

} // namespace mediaserver
