/*
 * Keeps typed settings in a map that mirrors one JSON file. Reload fills the map, the setters and
 * deletions change it and raise m_dirty, and Save writes the whole map back only when that flag is
 * up. The destructor makes a last Save, so a store that was only read never writes its file.
 */
#include "platform/settings.h"

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

#include <limits>

namespace Expo::Platform {

SettingsStore::SettingsStore(std::string fileName) : m_fileName(std::move(fileName)) {
    Reload();
}

SettingsStore::~SettingsStore() {
    if (m_dirty) {
        // A destructor cannot return the failure, so it is logged instead.
        Result<void> saved = Save();
        if (!saved) {
            Log::Error("settings store not saved: " + saved.Error());
        }
    }
}

void SettingsStore::Reload() {
    m_values.clear();
    // Lowered before the file is read, so a missing or unreadable file leaves an empty store that
    // counts as unchanged. The file on disk is then not overwritten unless a later call changes
    // the store.
    m_dirty = false;
    if (!Files::Exists(m_fileName)) {
        return;
    }
    Result<std::string> text = Files::ReadAllText(m_fileName);
    Json::Value root;
    // A read failure is carried over into parsed, so the single check below covers both an
    // unreadable file and bad JSON.
    Result<void> parsed = text ? Json::Parse(*text, root) : Result<void>(Failure{text.Error()});
    if (!parsed || !root.IsObject()) {
        Log::Warning("settings store " + m_fileName + " unreadable (" +
                     (parsed ? std::string("not an object") : parsed.Error()) + "); starting empty");
        return;
    }
    for (std::size_t i = 0; i < root.Size(); ++i) {
        const std::string& key = root.Keys()[i];
        const Json::Value& entry = root.Items()[i];
        if (const Json::Value* v = entry.Find("int"); v && v->IsInteger()) {
            const std::int64_t n = v->AsInt64();
            // An integer outside 32 bits, such as 3000000000, is dropped rather than cut down, and
            // the key then reads as missing.
            if (n >= std::numeric_limits<std::int32_t>::min() &&
                n <= std::numeric_limits<std::int32_t>::max()) {
                m_values[key] = static_cast<std::int32_t>(n);
            }
        } else if (const Json::Value* f = entry.Find("float"); f && f->IsNumber()) {
            m_values[key] = static_cast<float>(f->AsDouble());
        } else if (const Json::Value* s = entry.Find("string"); s && s->IsString()) {
            m_values[key] = s->AsString();
        }
        // Anything else is an entry this version does not understand: dropped.
    }
}

bool SettingsStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    // Deleting a missing key leaves m_dirty alone, so it causes no write.
    if (it != m_values.end()) {
        m_values.erase(it);
        m_dirty = true;
    }
}

void SettingsStore::DeleteAll() {
    if (!m_values.empty()) {
        m_values.clear();
        m_dirty = true;
    }
}

std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return fallback;
    }
    // get_if yields null when the key holds another type. Nothing is converted: a key stored as
    // the float 1.0 gives the fallback here, not 1.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return fallback;
    }
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::string(fallback);
    }
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    // Replaces the whole variant, so the key takes the new type too. The store counts as changed
    // even when the value is the same.
    m_values.insert_or_assign(std::string(key), Entry(value));
    m_dirty = true;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    m_values.insert_or_assign(std::string(key), Entry(value));
    m_dirty = true;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    m_values.insert_or_assign(std::string(key), Entry(std::string(value)));
    m_dirty = true;
}

Result<void> SettingsStore::Save() {
    if (!m_dirty) {
        return {};
    }
    Json::Value root = Json::Value::MakeObject();
    for (const auto& [key, entry] : m_values) {
        // Each value is wrapped in an object named after its type, so Reload can tell the int 1
        // from the float 1.0.
        Json::Value typed = Json::Value::MakeObject();
        if (const auto* i = std::get_if<std::int32_t>(&entry)) {
            typed.Set("int", *i);
        } else if (const auto* f = std::get_if<float>(&entry)) {
            typed.Set("float", *f);
        } else {
            typed.Set("string", std::get<std::string>(entry));
        }
        root.Set(key, std::move(typed));
    }
    Result<void> written = Files::WriteAllText(m_fileName, root.Dump());
    // After a failed write the flag stays up, so a later Save or the destructor tries again.
    if (written) {
        m_dirty = false;
    }
    return written;
}

}  // namespace Expo::Platform
