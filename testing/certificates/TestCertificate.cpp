/*
 * Builds a two-certificate chain with OpenSSL and hands it over as Qt objects. make() creates both
 * keys, lets the authority sign itself, then has it sign the server certificate, whose issuer name
 * and signature come from the authority; hence that order. PEM text in a memory BIO carries the
 * results from OpenSSL to Qt. Owning pointers free the OpenSSL objects on every early return, and
 * a failure reaches the caller as a message naming the step.
 */
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QSaveFile>
#include <memory>

namespace testcert {

namespace {

// The deleter is a captureless lambda type, so the pointer needs no deleter argument. Free must
// return void, which BIO_free_all does and BIO_free does not.
template <typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, decltype([](T *p) { Free(p); })>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Cert = Owned<X509, X509_free>;
using Bio = Owned<BIO, BIO_free_all>;

Key newKey()
{
    return Key(EVP_EC_gen("P-256"));
}

// Parses value in OpenSSL's configuration syntax and appends the extension. False means the text
// was refused or the extension could not be added.
bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives the parser the subject certificate: "hash" computes the key identifier
    // from its public key, so the key must be set before this runs.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so ext is still ours to free whether or not it succeeded.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A null issuer and issuerKey make the certificate self-signed. The result is null on failure.
Cert newCert(const char *commonName, long serial, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, bool authority)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past tolerates a clock that is slightly behind; the end is seven
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509 *signer = issuer ? issuer : cert.get();
    // For a self-signed certificate this reads the subject name filled in just above, so the name
    // has to be set first.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    const bool extensionsOk = authority
        ? addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
            && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
        : addExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE")
            && addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")
            && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Signing comes last because the signature covers everything set before it. X509_sign returns
    // the signature's size, or 0 on failure.
    if (!extensionsOk || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory; the byte array copies it and so outlives the BIO.
    return QByteArray(data, int(n));
}

QSslCertificate toQt(X509 *cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return QSslCertificate(bioText(bio.get()), QSsl::Pem);
}

QSslKey toQt(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and Qt needs no passphrase to read it.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return QSslKey(bioText(bio.get()), QSsl::Ec, QSsl::Pem);
}

} // namespace

base::Expected<TestCertificate> TestCertificate::make()
{
    Key caKey = newKey();
    Key serverKey = newKey();
    if (!caKey || !serverKey)
        return base::fail(QStringLiteral("test certificate: key generation failed"));
    Cert ca = newCert("Tellarion test authority", 1, caKey.get(), nullptr, nullptr, true);
    if (!ca)
        return base::fail(QStringLiteral("test certificate: the authority could not be made"));
    Cert server = newCert("localhost", 2, serverKey.get(), ca.get(), caKey.get(), false);
    if (!server)
        return base::fail(QStringLiteral("test certificate: the server certificate could not be made"));
    TestCertificate out{toQt(ca.get()), toQt(server.get()), toQt(serverKey.get())};
    // Qt's constructors report unreadable PEM by giving a null object, so this is where a failed
    // conversion shows.
    if (out.authority.isNull() || out.server.isNull() || out.serverKey.isNull())
        return base::fail(QStringLiteral("test certificate: Qt could not read the generated PEM"));
    return out;
}

base::Status TestCertificate::writeAuthority(const QString &path) const
{
    // Unless commit() succeeds, a file already at path stays as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(authority.toPem()) < 0 || !out.commit())
        return base::fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    return {};
}

} // namespace testcert
