// WebSocket client over Boost.Beast: its own I/O thread per connection, TLS
// for wss:// with peer verification against the system CA store (or a CA
// bundle given instead), SNI and host-name checks. With an idle timeout, an
// open connection pings its peer after half of it without a frame, and a peer
// that stays silent for the whole of it is given up: an error "connection
// lost: ..." and a close 1006 are reported.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/websocket.h"

namespace Expo::Platform {

struct BeastWebSocketOptions {
    std::chrono::milliseconds connectTimeout{20000};  // name lookup, TCP, TLS and the upgrade
    std::chrono::milliseconds closeTimeout{2000};     // wait for the peer's close frame
    std::chrono::milliseconds idleTimeout{0};         // a silent peer is dead after this; 0: never
    std::string caBundleFile;                         // PEM trust anchors instead of the system store
    std::string extraCertificateAuthorityPem;         // trusted beside the system store (tests, staging)
    std::string userAgent = "expo-client";            // sent with the upgrade request
};

// The options MakeBeastWebSocket() uses; the app sets them once from its settings at start.
void SetDefaultBeastWebSocketOptions(BeastWebSocketOptions options);
BeastWebSocketOptions DefaultBeastWebSocketOptions();  // What the default clients get now.

std::unique_ptr<WebSocket> MakeBeastWebSocket();                               // Idle, default options.
std::unique_ptr<WebSocket> MakeBeastWebSocket(BeastWebSocketOptions options);  // A new, idle client.

}  // namespace Expo::Platform
