// Files named from outside the app (a settings file, a visitor script): read whole,
// only when they are regular files and only up to a limit, so that a directory, a
// device such as /dev/zero, a pipe or a file that keeps growing ends in a clear
// failure instead of an endless read or an exhausted memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/result.h"

namespace Expo::Platform {

inline constexpr std::size_t kSettingsFileLimit = 1024 * 1024;  // Settings files: 1 MiB.
inline constexpr std::size_t kScriptFileLimit = 1024 * 1024;    // Visitor scripts: 1 MiB.

// The whole file, bytes unchanged; a failure naming the path and why otherwise
// (missing, unreadable, a directory, not a regular file, over maxBytes).
Result<std::string> ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace Expo::Platform
