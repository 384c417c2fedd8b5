// A small WebSocket server on loopback for the client's tests. It echoes each
// text frame, except for a few commands:
//   "burst N"            sends the frames "1" .. "N"
//   "close CODE REASON"  closes with that code and reason
//   "drop"               cuts the TCP connection without a close frame
// An upgrade request for a target starting with "/refuse" is answered 403; one
// starting with "/silent" is accepted, and then the server neither reads nor
// writes on it again (pings go unanswered) while the TCP connection stays up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ExpoTest {

struct EchoServerTls {
    std::string certificatePem;
    std::string privateKeyPem;
};

class EchoServer {
public:
    explicit EchoServer(const EchoServerTls* tls = nullptr);  // TLS when given
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    std::uint16_t Port() const;

    // Thread-safe views of what the server has seen so far.
    std::vector<std::string> Received() const;     // every text frame from every client, in order
    std::vector<std::string> Targets() const;      // request targets of accepted and refused upgrades
    std::vector<std::string> ServerNames() const;  // TLS server names (SNI) of completed handshakes
    int Sent() const;                              // frames sent so far

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A loopback port with nothing listening on it.
std::uint16_t ClosedLoopbackPort();

// Listens on loopback but never accepts or answers: a connect succeeds, an upgrade never does.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    std::uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ExpoTest
