// The branding list: pictures per zone category, for the exterior and for the memorial
// corner. Image addresses; an absent one stays empty.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

// One hall's entry, which BrandingManager picks by slug; pictures 1 and 2 go on the two boards and
// 3 on the red carpet.
struct Zone {
    std::string title;
    std::string slug;
    std::string branding_image_1;
    std::string branding_image_2;
    std::string branding_image_3;
    std::string branding_image_4;
    std::string branding_image_5;
};
EXPO_RECORD(Zone, title, slug, branding_image_1, branding_image_2, branding_image_3, branding_image_4,
            branding_image_5)

struct Exterior {
    // BrandingManager puts the first picture on the banner and the second on the flag.
    std::string branding_image_1;
    std::string branding_image_2;
    std::string branding_image_3;
    std::string branding_image_4;
};
EXPO_RECORD(Exterior, branding_image_1, branding_image_2, branding_image_3, branding_image_4)

struct TovanCorner {
    // BrandingManager puts this one on the memorial corner's wall.
    std::string branding_image_1;
    std::string branding_image_2;
    std::string branding_image_3;
};
EXPO_RECORD(TovanCorner, branding_image_1, branding_image_2, branding_image_3)

struct BrandingApiResponseData {
    // Slugs need not be unique: BrandingManager goes through the whole list and loads every match.
    std::vector<Zone> zones;
    Exterior exterior;
    TovanCorner tovan_corner;
};
EXPO_RECORD(BrandingApiResponseData, zones, exterior, tovan_corner)

struct BrandingApiResponse {
    // Stays 0 until an answer fills it in; zones test BrandingApiInfo::hasResponse, not this code.
    int statusCode = 0;
    std::string message;
    BrandingApiResponseData data;
};
EXPO_RECORD(BrandingApiResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
