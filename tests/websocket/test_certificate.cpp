/*
 * Builds a self-signed P-256 certificate and its key with OpenSSL and returns both as PEM text,
 * without touching the disk. The fields and extensions are filled in first, then the certificate
 * is signed, then both parts are written to memory buffers and copied out. Checked steps throw on
 * failure, and the owning pointers free the OpenSSL objects on the way out.
 */
#include "websocket/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace ExpoTest {

namespace {

// The data pointer refers to the BIO's own memory and has no terminating zero, so the text is
// copied by length while the BIO is still alive.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

void Require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificate: ") + what);
    }
}

}  // namespace

TestCertificate MakeCertificate(const std::string& subjectAltNames) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Require(key != nullptr, "key");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    Require(cert != nullptr, "certificate");
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting an hour back tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("expo test"),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-signed. With CA:TRUE and keyCertSign below, a client
    // can install it as its own trust root.
    X509_set_issuer_name(cert.get(), name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const char* extensions[][2] = {{"subjectAltName", subjectAltNames.c_str()},
                                   {"basicConstraints", "critical,CA:TRUE"},
                                   {"keyUsage", "critical,digitalSignature,keyCertSign"},
                                   {"extendedKeyUsage", "serverAuth"}};
    for (const auto& ext : extensions) {
        X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext[0], ext[1]);
        // A malformed name list ends here, as "test certificate: extension".
        Require(e != nullptr, "extension");
        X509_add_ext(cert.get(), e, -1);
        // X509_add_ext stores a copy, so this one is still ours to free.
        X509_EXTENSION_free(e);
    }
    // The signature covers all the fields above, so nothing may change after it.
    Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate out;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    Require(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "certificate PEM");
    // No cipher is given, so the key can be loaded without a password.
    Require(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "key PEM");
    out.certificatePem = BioText(certBio.get());
    out.privateKeyPem = BioText(keyBio.get());
    return out;
}

TestCertificate MakeLocalhostCertificate() {
    return MakeCertificate("DNS:localhost,IP:127.0.0.1");
}

}  // namespace ExpoTest
