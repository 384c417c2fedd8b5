// The stand-in push relay: devices connect over a WebSocket and get a
// registration token; the backend sends messages to a token, in process or over
// HTTP with the relay's server key. A message for a device that is not connected
// waits (a bounded number per device) until it connects again with its token.
// Tokens are kept hashed and never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Expo::Services::Push {

struct PushRelayOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;                // 0 picks a free port
    std::string serverKey;                 // for POST /send; empty: only in-process sends
    std::size_t maxQueuedPerDevice = 100;  // older messages are dropped beyond this
    // Both set: devices connect over wss and /send is https, with this PEM chain and key.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
};

struct RelayNotificationText {
    std::string title;
    std::string body;
};

class PushRelay {
public:
    explicit PushRelay(PushRelayOptions options);
    ~PushRelay();  // Stops the relay if it runs.
    PushRelay(const PushRelay&) = delete;
    PushRelay& operator=(const PushRelay&) = delete;

    std::uint16_t
    Start();      // Serves on a thread of its own (again on the same port after Stop); 0 on failure.
    void Stop();  // Closes every connection and waits for the thread.
    std::uint16_t Port() const;     // The bound port; 0 before Start().
    std::string SocketUrl() const;  // "ws://127.0.0.1:PORT" (wss:// over TLS), the devices' relay address.
    std::string HttpUrl() const;    // "http://127.0.0.1:PORT" (https://), where POST /send is served.

    // Any thread: sends to the device holding `token`. False for a token the relay never issued;
    // true when delivered or queued (`delivered` says which).
    bool Send(const std::string& token, const std::string& from,
              std::optional<RelayNotificationText> notification, bool* delivered = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Services::Push
