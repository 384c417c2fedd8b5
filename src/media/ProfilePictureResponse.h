// The backend's answer to a profile picture upload: where the picture is served now.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Scripts {

struct ProfilePictureData {
    std::string profile_picture;  // The address of the uploaded picture.
};
EXPO_RECORD(ProfilePictureData, profile_picture)

struct ProfilePictureResponse {
    std::int32_t statusCode = 0;
    std::string message;
    ProfilePictureData data;
};
EXPO_RECORD(ProfilePictureResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Scripts
