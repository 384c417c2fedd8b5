// The outcomes of visitor-to-visitor chat requests, kept in "/ConnectionData.json".
// Each list holds chat user names (nickname, "//@-//", user id).
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Multiplayer {

struct ConnectionData {
    std::vector<std::string> acceptedBy;     // chats open with these peers
    std::vector<std::string> rejectedBy;     // they rejected this visitor or blocked them
    std::vector<std::string> requestSentTo;  // requests pending
};
EXPO_RECORD(ConnectionData, acceptedBy, rejectedBy, requestSentTo)

}  // namespace Zelvo::Project::Scripts::Multiplayer
