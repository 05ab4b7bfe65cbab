#pragma once
// A port on loopback that nothing listens on: a connection to it is refused at
// once. The port is taken from the system and let go again, so nothing else in
// the test run is likely to hold it.
#include <QHostAddress>
#include <QTcpServer>

namespace testloopback {

inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testloopback
