#pragma once
// What both meetings' peers start alike: the account's gateway (plain HTTP),
// a second gateway over HTTPS (the dashboard's or the data server's), the
// account's web server with the gateway lookup and the skin folder, and the
// media server.
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "SkinFolder.h"
#include "TestCertificate.h"
#include "TestGateway.h"

namespace demopeers {

inline base::Status startPeers(testgateway::TestGateway &gateway, testgateway::TestGateway &secure, const QString &secureName,
                               const testcert::TestCertificate &certificate, testpeer::FileStorageServer &web,
                               mediaserver::MediaServer &media, const QString &skinPath)
{
    if (const base::Status s = gateway.listenLoopback(); !s)
        return base::fail(QStringLiteral("gateway: ") + s.error());
    if (const base::Status s = secure.listenTls(certificate); !s)
        return base::fail(secureName + QStringLiteral(": ") + s.error());
    if (!web.listen())
        return base::fail(QStringLiteral("web server: cannot listen"));
    if (!media.listen(0))
        return base::fail(QStringLiteral("media server: ") + media.errorString());
    testpeer::SkinFolder::add(web, skinPath);
    const QByteArray gatewayAddress = gateway.address().toUtf8();
    web.addHandler(QStringLiteral("/getamf.php"),
                   [gatewayAddress](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", gatewayAddress); });
    return {};
}

} // namespace demopeers
