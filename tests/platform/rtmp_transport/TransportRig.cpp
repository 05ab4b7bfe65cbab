/*
 * Starts the listeners of the test media server and makes client connections that reach them.
 * connect() dials a made-up public address, and the remap from settings() leads it to the listener
 * for its protocol. Call listen() first, because settings() reads the ports and the certificate.
 */
#include "TransportRig.h"

#include <QSignalSpy>

bool TransportRig::listen()
{
    // `cert` is tested first, so a failed certificate stops the chain before it is dereferenced.
    return cert && server.listen() && server.listenTunnel() && server.listenTls(cert->server, cert->serverKey);
}

rtmp::ConnectionSettings TransportRig::settings(bool trustCertificate) const
{
    rtmp::ConnectionSettings s = rtmp::ConnectionSettings::defaults();
    s.remap.clear();
    s.remap.add(QStringLiteral("rtmp"), 0, QStringLiteral("127.0.0.1"), server.rtmpPort());
    s.remap.add(QStringLiteral("rtmpe"), 0, QStringLiteral("127.0.0.1"), server.rtmpPort());
    s.remap.add(QStringLiteral("rtmpt"), 0, QStringLiteral("127.0.0.1"), server.tunnelPort());
    s.remap.add(QStringLiteral("rtmps"), 0, QStringLiteral("localhost"), server.tlsPort());
    s.extraCaCertificates.clear();
    if (trustCertificate)
        s.extraCaCertificates << cert->authority;
    s.tunnelIdlePollMs = 20;
    return s;
}

QString TransportRig::address(const QString &protocol, const QString &instance)
{
    return QStringLiteral("%1://media.example/meeting/%2").arg(protocol, instance);
}

std::unique_ptr<TransportRig::Client> TransportRig::connect(const QString &protocol, const QList<amf::Value> &args,
                                                            bool trustCertificate)
{
    auto c = std::make_unique<Client>();
    // The handlers keep this plain pointer, which stays valid when the unique_ptr moves to the
    // caller.
    Client *raw = c.get();
    c->connection->setSettings(settings(trustCertificate));
    c->connection->setClient(c->methods.get());
    QObject::connect(c->connection.get(), &rtmp::Connection::status, c->connection.get(),
                     [raw](const rtmp::StatusEvent &e) { raw->statuses.append(e); });
    QObject::connect(c->connection.get(), &rtmp::Connection::asyncError, c->connection.get(),
                     [raw](const QString &t) { raw->asyncErrors.append(t); });
    QSignalSpy added(&server, &mediaserver::MediaServer::clientAdded);
    QSignalSpy status(c->connection.get(), &rtmp::Connection::status);
    c->connection->connect(address(protocol), args);
    // The first status ends the wait, whether success or failure. After 10 seconds the client is
    // returned anyway, with serverSide null if the server saw nobody.
    status.wait(10000);
    if (!added.isEmpty())
        c->serverSide = added.last().first().value<mediaserver::ServerClient *>();
    return c;
}
