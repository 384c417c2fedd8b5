// The answer of the registration requests: OTP, resend, validation and submission.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

struct RegistrationSuccessOtpData {
    std::string token;  // sent back with the code and with the submission
    std::string receiver;
    std::string medium;
    std::string expires_at;
};
EXPO_RECORD(RegistrationSuccessOtpData, token, receiver, medium, expires_at)

struct RegistrationResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::string errors;
    RegistrationSuccessOtpData data;
};
EXPO_RECORD(RegistrationResponse, statusCode, message, errors, data)

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
