#pragma once
// The test media server on every transport plus client connections pointed
// at it through the address remap, as the app's own connections would be.
#include "MediaServer.h"
#include "TestCertificate.h"
#include "rtmp/Connection.h"
#include "rtmp/MethodTable.h"

#include <QList>
#include <memory>

struct TransportRig {
    mediaserver::MediaServer server;
    base::Expected<testcert::TestCertificate> cert = testcert::TestCertificate::make();
    mediaserver::ServerApplication &app = server.addApplication(QStringLiteral("meeting"));

    // Opens the listeners; false when one could not be had.
    bool listen();
    // The settings of a client that trusts the rig's certificate and reaches
    // every protocol's default port on the rig.
    rtmp::ConnectionSettings settings(bool trustCertificate = true) const;
    // "<protocol>://media.example/meeting/<instance>": a public-looking address the remap sends here.
    static QString address(const QString &protocol, const QString &instance = QStringLiteral("7"));

    // A connection that has connected (or failed: check isConnected()).
    struct Client {
        std::unique_ptr<rtmp::MethodTable> methods = std::make_unique<rtmp::MethodTable>();
        std::unique_ptr<rtmp::Connection> connection = std::make_unique<rtmp::Connection>();
        QList<rtmp::StatusEvent> statuses;
        QStringList asyncErrors;
        mediaserver::ServerClient *serverSide = nullptr;
    };
    std::unique_ptr<Client> connect(const QString &protocol, const QList<amf::Value> &args = {},
                                    bool trustCertificate = true);
};
