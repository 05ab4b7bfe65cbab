#pragma once
// The TLS configuration of every file-storage request: the system's
// authorities, plus those of the settings' CA file (group "remoting",
// "caFile", the same as the web-service calls trust), peers always verified.
// A test installs its own (its test authority) with set().
#include <QSslConfiguration>

class FileStorageTls {
public:
    static QSslConfiguration configuration();
    static void set(const QSslConfiguration &tls);
    static void reset();
};
