// The exhibitor-category answer of "/api/exhibitor-category/<slug>": the category's
// exhibitors with their stall designs. Each exhibitor has exactly the layout of an entry
// of the lobby's exhibitor list, so the halls read the same records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lobby/ExhibitorResponse.h"
#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls {

using StallCategory = Events::StallCategory;
using Stall = Events::Stall;
using SearchByExhibitorResponseData = Events::ExhibitorResponseData;

struct SearchByExhibitorResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::vector<SearchByExhibitorResponseData> data;
};
EXPO_RECORD(SearchByExhibitorResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls
