#pragma once
// A throw-away certificate authority and a server certificate it signed, made
// in memory when a test starts: the server certificate names "localhost" and
// 127.0.0.1, so a client that trusts the authority accepts a loopback peer and
// a client that does not refuses it.
#include "base/Expected.h"

#include <QSslCertificate>
#include <QSslKey>

namespace testgateway {

struct TestCertificate {
    QSslCertificate authority; // self-signed, CA:TRUE
    QSslCertificate server;    // signed by `authority`
    QSslKey serverKey;

    static base::Expected<TestCertificate> make();
};

} // namespace testgateway
