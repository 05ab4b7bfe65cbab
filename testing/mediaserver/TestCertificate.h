#pragma once
// A self-signed certificate made on the spot for the TLS port: CA:TRUE, with
// "localhost" and 127.0.0.1 as its names, so a test can trust it as its test
// CA (or leave it untrusted to see the refusal). Nothing is written to disk.
#include <QSslCertificate>
#include <QSslKey>

namespace mediaserver {

struct TestCertificate {
    QSslCertificate certificate = QSslCertificate(QByteArray());
    QSslKey key;
    bool isNull() const { return certificate.isNull() || key.isNull(); }

    // An EC P-256 key and a certificate valid from an hour ago for `days`.
    static TestCertificate generate(const QString &commonName = QStringLiteral("localhost"), int days = 2);
};

} // namespace mediaserver
