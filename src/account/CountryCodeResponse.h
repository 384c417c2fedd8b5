// The answer of the country list ("/api/countries").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

struct Country {
    std::string code;       // two-letter country code, "BD"
    std::string name;       // not shown
    std::string dial_code;  // with its plus sign, "+880"
};
EXPO_RECORD(Country, code, name, dial_code)

struct CountryCodeResponse {
    std::int32_t statusCode = 0;
    Expo::Platform::Json::Untyped message;
    std::vector<Country> data;  // in server order
};
EXPO_RECORD(CountryCodeResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Menu_Scene
