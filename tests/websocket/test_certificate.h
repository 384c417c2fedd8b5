// Self-signed certificate for TLS tests, made in memory.
#pragma once

#include <string>

namespace ExpoTest {

struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

// Valid now for a day, for "localhost" and 127.0.0.1.
TestCertificate MakeLocalhostCertificate();

// Valid now for a day for the given subject alternative names ("DNS:a.example,IP:10.0.0.1").
TestCertificate MakeCertificate(const std::string& subjectAltNames);

}  // namespace ExpoTest
