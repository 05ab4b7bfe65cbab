/*
 * Builds a key and a self-signed X.509 certificate in memory with OpenSSL, then passes both to Qt
 * as PEM text. Names, validity, public key and extensions all go in before X509_sign(), because
 * the signature covers them. If the key, an extension or the signing fails, the result is an empty
 * TestCertificate, which callers can detect with isNull().
 */
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace mediaserver {

namespace {
// The free function is a template argument, so the deleter holds no state and the smart pointers
// stay as small as raw ones.
template <typename T, void (*F)(T *)>
struct Deleter {
    void operator()(T *p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer refers to the BIO's own buffer, so the bytes are copied before the BIO is
    // freed.
    return QByteArray(data, int(size));
}

bool addExtension(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext() stores a copy, so the extension is freed here whether or not adding it
    // worked.
    X509_EXTENSION_free(ext);
    return ok;
}
} // namespace

TestCertificate TestCertificate::generate(const QString &commonName, int days)
{
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert)
        return {};
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QDateTime::currentSecsSinceEpoch() & 0x7FFFFFFF));
    // Starting an hour back lets a peer whose clock runs slightly behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Counted from now, so 2 days gives 172800 seconds.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(days) * 86400);
    X509_set_pubkey(cert.get(), key.get());
    // The certificate owns this name object: the entry added below edits the subject in place, and
    // nothing is freed here.
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1,
                               -1, 0);
    // Copies the subject, so it has to follow the CN entry.
    X509_set_issuer_name(cert.get(), name);
    const QByteArray san = "DNS:" + cn + ",DNS:localhost,IP:127.0.0.1";
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || !addExtension(cert.get(), NID_subject_alt_name, san.constData())
        || !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign")
        || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return {};

    BioPtr certBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    TestCertificate out;
    out.certificate = QSslCertificate(bioText(certBio.get()), QSsl::Pem);
    out.key = QSslKey(bioText(keyBio.get()), QSsl::Ec, QSsl::Pem);
    return out;
}

} // namespace mediaserver
