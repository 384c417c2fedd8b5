// The answer of the sign-in one-time-password request ("/api/auth/login/otp").
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

struct LoginOtpResponseData {
    std::string token;  // names this one-time password; sent back with the code
    std::string receiver;
    std::string medium;
    std::string expires_at;
};
EXPO_RECORD(LoginOtpResponseData, token, receiver, medium, expires_at)

struct LoginOtpResponse {
    std::int32_t statusCode = 0;
    Expo::Platform::Json::Untyped message;
    std::string errors;
    LoginOtpResponseData data;
};
EXPO_RECORD(LoginOtpResponse, statusCode, message, errors, data)

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
