/*
 * Checks against a live local HTTPS server that the curl transport completes a request only when
 * it trusts the certificate's issuer and the URL's host matches the certificate. The fixture makes
 * a throwaway self-signed certificate, runs a server with it on a separate thread and counts the
 * requests its handler sees. For each case the test sends one request, polls until the completion
 * runs, then checks both the response and that counter. The certificate files must exist before
 * the server is built, and the thread must be joined before the server goes away.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/curl/curl_http.h"
#include "poll_support.h"

using namespace Expo::Platform;
using namespace Expo::Platform::Testing;

namespace {

// Runs a PEM writer against a memory BIO and copies the text out. BIO_get_mem_data points into the
// BIO's own buffer, which has no terminator, so the string is built from the size and before
// BIO_free.
std::string ToPem(int (*write)(BIO*, void*), void* object) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio, object);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

// Issuer and subject are the same certificate because it signs itself. X509_add_ext stores a copy,
// so the extension is freed here whether or not adding it worked.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        return false;
    }
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// A self-signed certificate for 127.0.0.1 only, written to a fresh folder.
class TestCertificate {
public:
    TestCertificate() {
        std::random_device random;
        m_folder = std::filesystem::temp_directory_path() / ("expo-tls-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // Versions are stored from zero, so 2 means X.509 version 3, the one that permits
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        // This pointer refers to the name inside the certificate, so adding the entry edits the
        // certificate directly.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the extensions and every field set
        // above. The first failing step leaves m_ok false, and then no files are written.
        m_ok = key && AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1") &&
               AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
               AddExtension(cert, NID_key_usage, "critical,keyCertSign,digitalSignature") &&
               X509_sign(cert, key, EVP_sha256()) > 0;
        if (m_ok) {
            Write(CertFile(),
                  ToPem([](BIO* b, void* o) { return PEM_write_bio_X509(b, static_cast<X509*>(o)); }, cert));
            Write(KeyFile(), ToPem(
                                 [](BIO* b, void* o) {
                                     return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(o), nullptr,
                                                                     nullptr, 0, nullptr, nullptr);
                                 },
                                 key));
        }
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    ~TestCertificate() {
        // The error_code overload reports a failed removal here instead of throwing from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    bool Ok() const { return m_ok; }
    std::string CertFile() const { return (m_folder / "cert.pem").string(); }
    std::string KeyFile() const { return (m_folder / "key.pem").string(); }

private:
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path m_folder;
    bool m_ok = false;
};

class CurlTls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(certificate.Ok()) << "could not make a test certificate";
        server = std::make_unique<httplib::SSLServer>(certificate.CertFile().c_str(),
                                                      certificate.KeyFile().c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/secret", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content("secret", "text/plain");
        });
        // Binding before the thread starts makes the chosen port known to the test at once.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(server->is_running());
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the thread may not exist yet.
        // The stop must precede the join, because listen_after_bind blocks until the server stops.
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
    }

    TestCertificate certificate;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    // Raised on a server thread and read by the test, hence atomic.
    std::atomic<int> served{0};
    int port = 0;
};

TEST_F(CurlTls, CertificatesAndHostNamesAreVerified) {
    struct Case {
        const char* label;
        bool trustTestCertificate;
        std::string host;
        bool ok;
    };
    // The second case trusts the certificate but fails because its only alternative name is the IP
    // address, not localhost.
    const std::vector<Case> cases = {
        {"unknown issuer", false, "127.0.0.1", false},
        {"trusted issuer, wrong host name", true, "localhost", false},
        {"trusted issuer, matching address", true, "127.0.0.1", true},
    };
    for (const auto& c : cases) {
        CurlHttpOptions options;
        if (c.trustTestCertificate) {
            options.caFile = certificate.CertFile();
        }
        CurlHttpTransport http(options);
        std::optional<HttpResponse> response;
        // The counter keeps rising across cases, so each one compares against its own starting
        // value.
        const int servedBefore = served;
        http.Send(HttpRequest::Get("https://" + c.host + ":" + std::to_string(port) + "/secret"),
                  [&](HttpResponse r) { response = std::move(r); });
        ASSERT_TRUE(PollUntil(http, [&] { return response.has_value(); })) << c.label;
        if (c.ok) {
            EXPECT_TRUE(response->Ok())
                << c.label << ": " << response->error << " (" << response->detail << ")";
            EXPECT_EQ(response->body, "secret") << c.label;
            EXPECT_EQ(served, servedBefore + 1) << c.label;
        } else {
            // A refused certificate counts as a connection failure, not as an HTTP error status.
            EXPECT_EQ(response->outcome, HttpOutcome::ConnectionError) << c.label;
            EXPECT_EQ(response->error, "Unable to complete SSL connection")
                << c.label << " (" << response->detail << ")";
            EXPECT_TRUE(response->body.empty()) << c.label;
            EXPECT_EQ(served, servedBefore) << c.label << ": the request must not reach the server";
        }
    }
}

}  // namespace
