// The app's persistent data folder and whole-file access inside it.
//
// Names are relative to the data folder ("LoginInfo.dat", "photos/me.png"), or
// absolute paths that lie inside it (PersistentDataPath() + "/LoginInfo.dat").
// A name that leads out of the folder ("../x", "/etc/passwd") is refused. The
// check is lexical: links placed inside the folder by someone else are not
// followed up.
//
// Every write replaces the whole file atomically: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary is renamed
// over the target. An interrupted write leaves the old file as it was; stale
// temporaries are removed when the folder is set. Files are created with mode
// 0600 (they hold session data).
//
// Not thread-safe with respect to SetDataFolder: set it once at start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace Expo::Platform::Files {

// Sets (and creates) the data folder; removes temporaries left by interrupted writes.
Result<void> SetDataFolder(const std::filesystem::path& folder);

// The data folder as an absolute path without a trailing slash; empty before SetDataFolder.
const std::string& PersistentDataPath();

// The full path of a name inside the data folder, or a failure naming why it is refused.
Result<std::filesystem::path> Resolve(std::string_view name);

bool Exists(std::string_view name);                      // A regular file of that name exists.
Result<Bytes> ReadAllBytes(std::string_view name);       // The whole file.
Result<std::string> ReadAllText(std::string_view name);  // The whole file, bytes unchanged.
Result<void> WriteAllBytes(std::string_view name, std::span<const std::uint8_t> bytes);  // Atomic replace.
Result<void> WriteAllText(std::string_view name, std::string_view text);                 // Atomic replace.
Result<void> Delete(std::string_view name);  // Removes the file; a missing file is not an error.

// The same atomic replace for a file anywhere (an output the deployment names), not
// checked against the data folder; its folder is created when missing.
Result<void> ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

namespace Testing {
// The next write stops after its temporary file is complete and before the
// rename, as a crash there would, and reports a failure. The temporary stays.
void FailNextWriteBeforeRename();
}  // namespace Testing

}  // namespace Expo::Platform::Files
