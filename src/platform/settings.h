// The settings store: string keys holding an int, a float or a string, kept in
// one file of the data folder (written atomically by Save).
//
// Each key holds one value of one type; setting a key replaces its value and
// type. A getter whose type differs from the stored one answers with its
// fallback, as for a missing key. Changes live in memory until Save(); the
// destructor saves unsaved changes (errors are logged, values never are).
//
// File format: {"Volume":{"float":1.0},"guide_exterior":{"int":1},"name":{"string":"x"}}.
// An unreadable file is logged and treated as empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/result.h"

namespace Expo::Platform {

class SettingsStore {
public:
    static constexpr std::string_view kDefaultFileName = "PlayerPrefs.json";

    // Opens the store kept in fileName inside the data folder (Files::SetDataFolder first).
    explicit SettingsStore(std::string fileName = std::string(kDefaultFileName));
    ~SettingsStore();  // Saves unsaved changes.
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(std::string_view key) const;  // The key holds a value of any type.
    void DeleteKey(std::string_view key);     // Removes the key; nothing if missing.
    void DeleteAll();                         // Removes every key.

    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;  // Int value or fallback.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;           // Float value or fallback.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;  // String or fallback.

    void SetInt(std::string_view key, std::int32_t value);         // Stores an int (in memory until Save).
    void SetFloat(std::string_view key, float value);              // Stores a float (in memory until Save).
    void SetString(std::string_view key, std::string_view value);  // Stores a string (in memory until Save).

    Result<void> Save();  // Writes the file atomically when anything changed.
    void Reload();        // Drops unsaved changes and reads the file again.

private:
    using Entry = std::variant<std::int32_t, float, std::string>;

    std::string m_fileName;
    std::map<std::string, Entry, std::less<>> m_values;
    bool m_dirty = false;
};

}  // namespace Expo::Platform
