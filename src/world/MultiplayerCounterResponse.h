// The live-visitor count as the backend answers it, for the read and for each change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::MultiplayerCounter {

struct MultiplayerCounterResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::int32_t data = 0;  // visitors live in the world now
};
EXPO_RECORD(MultiplayerCounterResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::MultiplayerCounter
