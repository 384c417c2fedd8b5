// The exhibitor-category answer of "/api/exhibitor-category/<slug>": the category's
// exhibitors with their stall designs. Same layout as the exhibitor list records of the
// lobby, kept as separate types because the halls read them on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls {

struct StallCategory {
    std::int32_t id = 0;
    std::string title;
    std::string slug;
    std::string icon_path;
    std::int32_t order_index = 0;
    std::int32_t parent_id = 0;
    Expo::Platform::Json::Untyped created_at;
    Expo::Platform::Json::Untyped updated_at;
};
EXPO_RECORD(StallCategory, id, title, slug, icon_path, order_index, parent_id, created_at, updated_at)

struct Stall {
    std::int32_t id = 0;
    std::int32_t exhibitor_id = 0;
    std::int32_t stall_category_id = 0;
    std::string stall_size;
    std::string brand_color;
    std::string floor_color;
    std::string wall_color;
    std::string audio_clip;
    std::string logo_1;
    std::string logo_2;
    std::string banner_1;
    std::string banner_2;
    std::string banner_3;
    std::string banner_4;
    std::string brochure;
    std::string video_1;
    std::string video_2;
    std::string video_3;
    std::string meeting_link;
    std::string product_live_link;
    std::string agent_gender;
    std::string agent_dress;
    std::string agent_color_upper;
    std::string agent_color_lower;
    bool agent_mask = false;
    bool agent_sunglass = false;
    Expo::Platform::Json::Untyped created_at;
    Expo::Platform::Json::Untyped updated_at;
    StallCategory stall_category;
};
EXPO_RECORD(Stall, id, exhibitor_id, stall_category_id, stall_size, brand_color, floor_color, wall_color,
            audio_clip, logo_1, logo_2, banner_1, banner_2, banner_3, banner_4, brochure, video_1, video_2,
            video_3, meeting_link, product_live_link, agent_gender, agent_dress, agent_color_upper,
            agent_color_lower, agent_mask, agent_sunglass, created_at, updated_at, stall_category)

struct SearchByExhibitorResponseData {
    std::int32_t id = 0;
    std::int32_t user_id = 0;
    std::string name;
    std::string slug;
    std::string company_name;
    std::string logo;
    std::string website;
    std::string phone_number;
    std::string email;
    std::string location;
    std::string banner;
    std::string video;
    std::string description;
    Expo::Platform::Json::Untyped created_at;
    Expo::Platform::Json::Untyped updated_at;
    Stall stall;
};
EXPO_RECORD(SearchByExhibitorResponseData, id, user_id, name, slug, company_name, logo, website, phone_number,
            email, location, banner, video, description, created_at, updated_at, stall)

struct SearchByExhibitorResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::vector<SearchByExhibitorResponseData> data;
};
EXPO_RECORD(SearchByExhibitorResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls
