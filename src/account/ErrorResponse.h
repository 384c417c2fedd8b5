// The error records that failed backend requests fill (kept in UserInfo).
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

struct ErrorResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::string errors;
};
EXPO_RECORD(ErrorResponse, statusCode, message, errors)

struct ErrorMessageResponse {
    std::string detail;
    std::string message;
};
EXPO_RECORD(ErrorMessageResponse, detail, message)

}  // namespace Zelvo::Project::Scripts::Auth_Scene
