// Polling a transport in tests, with a bound that fails instead of hanging.
#pragma once

#include <chrono>
#include <functional>

#include "platform/http.h"

namespace Expo::Platform::Testing {

// Polls until `done` holds. False when the bound passes first, or when nothing is
// left in flight that could still make `done` hold.
inline bool PollUntil(HttpTransport& transport, const std::function<bool()>& done,
                      std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (!transport.Busy() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        transport.Poll();
        if (!done()) {
            transport.WaitForActivity(20);
        }
    }
    return true;
}

}  // namespace Expo::Platform::Testing
