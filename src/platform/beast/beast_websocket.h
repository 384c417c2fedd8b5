// WebSocket client over Boost.Beast: its own I/O thread per connection, TLS
// for wss:// with peer verification against the system CA store, SNI and
// host-name checks.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/websocket.h"

namespace Expo::Platform {

struct BeastWebSocketOptions {
    std::chrono::milliseconds connectTimeout{20000};  // name lookup, TCP, TLS and the upgrade
    std::chrono::milliseconds closeTimeout{2000};     // wait for the peer's close frame
    std::string extraCertificateAuthorityPem;         // trusted beside the system store (tests, staging)
    std::string userAgent = "expo-client";            // sent with the upgrade request
};

std::unique_ptr<WebSocket> MakeBeastWebSocket(BeastWebSocketOptions options = {});  // A new, idle client.

}  // namespace Expo::Platform
