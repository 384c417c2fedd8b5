// What the chat backend needs to know about users, provided by whoever owns
// the user store (the exhibition backend shares one store with it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Expo::Services {

struct ChatIdentity {
    std::int64_t userId = 0;  // the exhibition backend's user id (staff: the exhibitor's user_id)
    std::string name;
    std::string email;
    std::string profilePicture;  // URL or empty
    bool staff = false;          // true for exhibitors' staff
};

struct ChatDirectory {
    // The user that a user access token belongs to; empty when unknown or expired.
    std::function<std::optional<ChatIdentity>(const std::string& accessToken)> resolveToken;
    // Every chat user (visitors and staff), ordered by user id.
    std::function<std::vector<ChatIdentity>()> listUsers;
    // One user by id; empty when there is none.
    std::function<std::optional<ChatIdentity>(std::int64_t userId)> findUser;
};

}  // namespace Expo::Services
