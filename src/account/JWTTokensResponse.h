// The answer of the token endpoint ("/api/token").
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Assets::Project::Scripts::Auth_Scene {

struct TokenData {
    std::string access_token;  // the service token (secret)
    std::int32_t expires_in = 0;
};
EXPO_RECORD(TokenData, access_token, expires_in)

struct JWTTokensResponse {
    std::int32_t statusCode = 0;  // 800200 success, 800300 rejected
    Expo::Platform::Json::Untyped message;
    TokenData data;
};
EXPO_RECORD(JWTTokensResponse, statusCode, message, data)

}  // namespace Zelvo::Assets::Project::Scripts::Auth_Scene
