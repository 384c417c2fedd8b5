// The chat backend's view of users (chat_directory.h), answered from the shared user store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/chat_directory.h"
#include "common/user_store.h"

namespace Expo::Services {

// `now` gives Unix seconds for token expiry; `pictureUrl` turns a stored picture id into an
// address (it may return empty, e.g. while the exhibition backend is not serving).
// The store must outlive the directory.
ChatDirectory MakeStoreChatDirectory(UserStore& store, std::function<std::int64_t()> now,
                                     std::function<std::string(const std::string& pictureId)> pictureUrl);

}  // namespace Expo::Services
