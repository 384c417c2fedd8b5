// The answer of the version endpoint ("/api/current-app-version").
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

struct AppVersion {
    std::string desktop_version;
    std::string desktop_url;
    std::string mac_version;
    std::string mac_url;
    std::string android_version;  // the newest version, compared on every platform
    std::string android_url;      // the store link
    std::string ios_version;
    std::string ios_url;
};
EXPO_RECORD(AppVersion, desktop_version, desktop_url, mac_version, mac_url, android_version, android_url,
            ios_version, ios_url)

struct AppVersionResponse {
    std::int32_t statusCode = 0;
    std::string message;  // not read from the answer; the client writes the failure text here
    AppVersion data;
};
EXPO_RECORD(AppVersionResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
