/*
 * Turns JSON text into settings and injected faults, checking each key as it is read. Text goes
 * through ParseText, then either straight to FaultFromJson for a single fault or to Apply, which
 * walks the keys over a base and hands nested parts to ApplyVersion and FaultFromJson. Bad input
 * throws SettingsError. Keys that are absent keep the value of the base, so several sources can be
 * layered by passing one result as the next base. Rules that span several settings are left to
 * CheckSettings, which the parsers do not call, so it belongs after the last layer.
 */
#include "exhibition/settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/input_file.h"

namespace Expo::Services::Exhibition {
namespace {

using nlohmann::json;

std::string ReadString(const json& v, const std::string& key) {
    if (!v.is_string()) {
        throw SettingsError("setting \"" + key + "\" must be a string");
    }
    return v.get<std::string>();
}

// Both bounds are inclusive. A number written with a fraction, such as 5.0, is not an integer here
// and is refused.
int ReadInt(const json& v, const std::string& key, int min, int max) {
    if (!v.is_number_integer()) {
        throw SettingsError("setting \"" + key + "\" must be an integer");
    }
    // Read wide and narrowed only after the range check: 4294967297 is refused, where a direct
    // read as int could wrap it to 1.
    auto n = v.get<long long>();
    if (n < min || n > max) {
        throw SettingsError("setting \"" + key + "\" must be between " + std::to_string(min) + " and " +
                            std::to_string(max));
    }
    return static_cast<int>(n);
}

bool ReadBool(const json& v, const std::string& key) {
    if (!v.is_boolean()) {
        throw SettingsError("setting \"" + key + "\" must be true or false");
    }
    return v.get<bool>();
}

// Starts from the FaultSpec defaults and overwrites what the object names. Rules that involve a
// missing key or several keys wait until the loop has ended, because keys may come in any order.
FaultSpec FaultFromJson(const json& j) {
    if (!j.is_object()) {
        throw SettingsError("a fault must be a JSON object");
    }
    FaultSpec f;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "route") {
            f.route = ReadString(v, key);
        } else if (key == "method") {
            f.method = ReadString(v, key);
        } else if (key == "delay_ms") {
            f.delayMs = ReadInt(v, key, 0, 600000);
        } else if (key == "status") {
            // The default 0 cannot be written out; a fault keeps the real status by leaving this
            // key away.
            f.status = ReadInt(v, key, 100, 599);
        } else if (key == "body") {
            std::string b = ReadString(v, key);
            if (b == "html") {
                f.body = FaultSpec::Body::Html;
            } else if (b == "invalid_json") {
                f.body = FaultSpec::Body::InvalidJson;
            } else if (b == "empty") {
                f.body = FaultSpec::Body::Empty;
            } else if (b == "normal") {
                f.body = FaultSpec::Body::Normal;
            } else {
                throw SettingsError("fault \"body\" must be one of html, invalid_json, empty, normal");
            }
        } else if (key == "drop") {
            f.drop = ReadBool(v, key);
        } else if (key == "times") {
            f.times = ReadInt(v, key, -1, 1000000);
            // The range -1 to 1000000 includes 0, which would be a fault that applies to no
            // request, so it is refused separately.
            if (f.times == 0) {
                throw SettingsError("fault \"times\" must be positive, or -1 for until cleared");
            }
        } else {
            throw SettingsError("unknown fault key \"" + key + "\"");
        }
    }
    // This also makes the route mandatory, since a missing key leaves it empty. The empty test has
    // to come first because front() needs at least one character.
    if (f.route.empty() || f.route.front() != '/') {
        throw SettingsError("fault \"route\" must be a path starting with '/'");
    }
    // Method and times only narrow a fault, so they do not count as an effect: a route with times
    // 3 and nothing else is refused, and so is one whose only extra key is body "normal".
    if (f.delayMs == 0 && f.status == 0 && f.body == FaultSpec::Body::Normal && !f.drop) {
        throw SettingsError("fault for " + f.route + " changes nothing: give delay_ms, status, body or drop");
    }
    return f;
}

// Overwrites just the fields the object names. A new field needs only a row in the table, which
// pairs each JSON key with a pointer to the member it fills.
void ApplyVersion(const json& j, AppVersionAnswer& v) {
    static constexpr std::pair<const char*, std::string AppVersionAnswer::*> kFields[] = {
        {"desktop_version", &AppVersionAnswer::desktopVersion},
        {"desktop_url", &AppVersionAnswer::desktopUrl},
        {"mac_version", &AppVersionAnswer::macVersion},
        {"mac_url", &AppVersionAnswer::macUrl},
        {"android_version", &AppVersionAnswer::androidVersion},
        {"android_url", &AppVersionAnswer::androidUrl},
        {"ios_version", &AppVersionAnswer::iosVersion},
        {"ios_url", &AppVersionAnswer::iosUrl},
    };
    if (!j.is_object()) {
        throw SettingsError("setting \"app_version\" must be an object");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // The value is read before the key is looked up, so an unknown key with a non-string value
        // is reported as a type error.
        std::string value = ReadString(it.value(), "app_version." + key);
        const auto* field = std::find_if(std::begin(kFields), std::end(kFields),
                                         [&](const auto& f) { return key == f.first; });
        if (field == std::end(kFields)) {
            throw SettingsError("unknown setting \"app_version." + key + "\"");
        }
        v.*(field->second) = std::move(value);
    }
}

// Works on its own copy and returns it, so a throw halfway through never leaves a caller holding
// half-applied settings.
ExhibitionSettings Apply(const json& j, ExhibitionSettings s) {
    if (!j.is_object()) {
        throw SettingsError("exhibition settings must be a JSON object");
    }
    // A leap year, 31622400 seconds, which still fits an int.
    constexpr int kYear = 366 * 24 * 3600;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "token_username") {
            s.tokenUsername = ReadString(v, key);
        } else if (key == "token_password") {
            s.tokenPassword = ReadString(v, key);
        } else if (key == "service_token_ttl_seconds") {
            s.serviceTokenTtlSeconds = ReadInt(v, key, 1, kYear);
        } else if (key == "user_token_ttl_seconds") {
            s.userTokenTtlSeconds = ReadInt(v, key, 1, kYear);
        } else if (key == "otp_ttl_seconds") {
            s.otpTtlSeconds = ReadInt(v, key, 1, 24 * 3600);
        } else if (key == "otp_max_attempts") {
            s.otpMaxAttempts = ReadInt(v, key, 1, 100);
        } else if (key == "otp_max_resends") {
            s.otpMaxResends = ReadInt(v, key, 0, 100);
        } else if (key == "registration_ttl_seconds") {
            s.registrationTtlSeconds = ReadInt(v, key, 1, 24 * 3600);
        } else if (key == "app_version") {
            ApplyVersion(v, s.appVersion);
        } else if (key == "public_base_url") {
            s.publicBaseUrl = ReadString(v, key);
            // Trailing slashes go, so a path starting with '/' can be appended without doubling
            // it. A value made only of slashes ends up empty, which means the same as not setting
            // it.
            while (!s.publicBaseUrl.empty() && s.publicBaseUrl.back() == '/') {
                s.publicBaseUrl.pop_back();
            }
        } else if (key == "dev_routes") {
            s.devRoutes = ReadBool(v, key);
        } else if (key == "schedule_utc_offset_minutes") {
            s.scheduleUtcOffsetMinutes = ReadInt(v, key, -14 * 60, 14 * 60);
        } else if (key == "content_dir") {
            s.contentDir = ReadString(v, key);
        } else if (key == "max_upload_bytes") {
            // The upper bound is 67108864, within int, and the lower bound keeps negative numbers
            // away from the unsigned cast.
            s.maxUploadBytes = static_cast<std::size_t>(ReadInt(v, key, 1024, 64 * 1024 * 1024));
        } else if (key == "latency_jitter_ms") {
            s.latencyJitterMs = ReadInt(v, key, 0, 5000);
        } else if (key == "tls_certificate_file") {
            s.tlsCertificateFile = ReadString(v, key);
        } else if (key == "tls_key_file") {
            s.tlsKeyFile = ReadString(v, key);
        } else if (key == "faults") {
            if (!v.is_array()) {
                throw SettingsError("setting \"faults\" must be an array");
            }
            // The list replaces the faults of the base instead of adding to them, so an empty
            // array removes them all.
            s.faults.clear();
            for (const auto& f : v) {
                s.faults.push_back(FaultFromJson(f));
            }
        } else {
            throw SettingsError("unknown exhibition setting \"" + key + "\"");
        }
    }
    return s;
}

json ParseText(std::string_view text, const std::string& what) {
    // The last argument turns parser exceptions off; bad text then comes back as a discarded
    // value, and callers only have to handle SettingsError.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        throw SettingsError(what + " is not valid JSON");
    }
    return j;
}

}  // namespace

ExhibitionSettings ParseExhibitionSettings(std::string_view jsonObjectText, ExhibitionSettings base) {
    return Apply(ParseText(jsonObjectText, "exhibition settings"), std::move(base));
}

ExhibitionSettings LoadExhibitionSettingsFile(const std::string& path, ExhibitionSettings base) {
    Expo::Platform::Result<std::string> text =
        Expo::Platform::ReadInputFile(path, Expo::Platform::kSettingsFileLimit);
    if (!text) {
        throw SettingsError("settings file: " + text.Error());
    }
    json j = ParseText(*text, "settings file " + path);
    // Needed before find. Other top-level keys are ignored, so the file can be shared; unknown
    // keys are errors only inside the "exhibition" object.
    if (!j.is_object()) {
        throw SettingsError("settings file " + path + " must hold a JSON object");
    }
    auto it = j.find("exhibition");
    // Only a missing key means no changes. An "exhibition" that is null is found, and Apply
    // refuses it.
    if (it == j.end()) {
        return base;
    }
    return Apply(*it, std::move(base));
}

FaultSpec ParseFault(std::string_view jsonObjectText) {
    return FaultFromJson(ParseText(jsonObjectText, "fault"));
}

// Reports the first problem only, so another may show up once that one is solved.
std::string CheckSettings(const ExhibitionSettings& s) {
    // The two sides differ exactly when one file is set without the other.
    if (s.tlsCertificateFile.empty() != s.tlsKeyFile.empty()) {
        return "TLS needs both tls_certificate_file and tls_key_file";
    }
    if (s.tokenUsername.empty()) {
        return "the token credentials are missing: set token_username and token_password";
    }
    // HTTP Basic joins name and password with a colon and splits at the first one, so a name such
    // as "a:b" would be read as name "a".
    if (s.tokenUsername.find(':') != std::string::npos) {
        return "token_username must not contain ':'";
    }
    if (s.tokenPassword.empty()) {
        return "the token password is missing: set token_password";
    }
    return {};
}

std::string ContentDirectory(const ExhibitionSettings& settings) {
    if (!settings.contentDir.empty()) {
        return settings.contentDir;
    }
    return std::string(EXPO_DATA_DIR) + "/exhibition";
}

}  // namespace Expo::Services::Exhibition
