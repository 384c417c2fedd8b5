// The answer of OTP validation, token refresh and registration.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

struct LoginResponseData {
    std::string access_token;  // the user's access token (secret)
    std::string token_type;
    std::int32_t expires_in = 0;
};
EXPO_RECORD(LoginResponseData, access_token, token_type, expires_in)

struct LoginResponse {
    std::int32_t statusCode = 0;
    std::string message;
    LoginResponseData data;
};
EXPO_RECORD(LoginResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Auth_Scene
