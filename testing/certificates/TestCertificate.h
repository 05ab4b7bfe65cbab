#pragma once
// A throw-away certificate authority and a server certificate it signed, made
// in memory when a test starts: the server certificate names "localhost" and
// 127.0.0.1, so a client that trusts the authority accepts a loopback peer and
// a client that does not refuses it. Both test peers (the gateway's HTTPS,
// the media server's rtmps) use it.
#include "base/Expected.h"

#include <QSslCertificate>
#include <QSslKey>

namespace testcert {

struct TestCertificate {
    QSslCertificate authority; // self-signed, CA:TRUE
    QSslCertificate server;    // signed by `authority`
    QSslKey serverKey;

    static base::Expected<TestCertificate> make();

    // Writes the authority as PEM (to a temporary file, then renamed), for a
    // client run by hand to trust: the peers' --ca-out.
    base::Status writeAuthority(const QString &path) const;
};

} // namespace testcert
