/*
 * Turns the deployment settings into a checked Config. A table ties each JSON key to a Config
 * field and a kind of check, and FromText walks that table once, taking the environment's value
 * before the file's, checking it and storing it through a member pointer. Problems are gathered
 * along the way and joined into one failure, so a Config is returned only when the list stayed
 * empty. Load adds the file handling around this and supplies the folder that relative paths
 * resolve against.
 */
#include "platform/config.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/input_file.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/voice.h"

namespace Expo::Platform {
namespace {

// The kind steers more than Validate: it also decides whether FromText reads a number or a text,
// whether the value may appear in an error, and whether it is resolved as a path.
enum class Check {
    Text,       // any non-empty text
    HttpBase,   // http(s) URL without a trailing slash
    HttpUrl,    // http(s) URL
    WsUrl,      // ws(s) URL
    Host,       // host name, optionally with a port
    CipherKey,  // 32 printable ASCII characters
    CipherIv,   // 16 ASCII digits
    UserName,   // ASCII, non-empty, no ':'
    Password,   // ASCII, may be empty
    LogLevel,
    Path,
    Microphone,  // none, tone:HZ[:AMPLITUDE] or file:PATH
    Count,       // integer >= 0
    Seconds,     // integer from 1 to kMaxSeconds
    ServiceUrl,  // http(s) or ws(s) URL without a trailing slash
};

// A time limit longer than an hour is a typo, not a deployment choice.
constexpr std::int64_t kMaxSeconds = 3600;

// Each row fills either `text` or `number`, and `check` tells FromText which one to write through.
// A Count or Seconds row without `number`, or another kind without `text`, would write through a
// null member pointer.
struct Setting {
    std::string_view key;
    std::string Config::*text;  // null for numbers
    Check check;
    bool optional = false;              // may be absent or empty: the facility is then off
    std::int32_t Config::*number = {};  // the field of a Count or Seconds setting
};

// Row order is the order in which problems are reported. A Config field without a row here is
// never filled, and its key in the file is warned about as unknown.
const Setting kSettings[] = {
    {"backendBaseUrl", &Config::backendBaseUrl, Check::HttpBase},
    {"chatHost", &Config::chatHost, Check::Host},
    {"chatRestBaseUrl", &Config::chatRestBaseUrl, Check::HttpBase},
    {"chatSocketUrl", &Config::chatSocketUrl, Check::WsUrl},
    {"flagServiceBaseUrl", &Config::flagServiceBaseUrl, Check::HttpBase},
    {"sessionCipherKey", &Config::sessionCipherKey, Check::CipherKey},
    {"sessionCipherIv", &Config::sessionCipherIv, Check::CipherIv},
    {"tokenUserName", &Config::tokenUserName, Check::UserName},
    {"tokenPassword", &Config::tokenPassword, Check::Password},
    {"realtimeAppId", &Config::realtimeAppId, Check::Text},
    {"realtimeChatAppId", &Config::realtimeChatAppId, Check::Text},
    {"realtimeVoiceAppId", &Config::realtimeVoiceAppId, Check::Text},
    {"realtimeRegion", &Config::realtimeRegion, Check::Text},
    {"realtimeServer", &Config::realtimeServer, Check::Text},
    {"realtimeProtocol", &Config::realtimeProtocol, Check::Text},
    {"realtimeUrl", &Config::realtimeUrl, Check::ServiceUrl, true},
    {"realtimeChatHistory", nullptr, Check::Count, false, &Config::realtimeChatHistory},
    {"gameVersion", &Config::gameVersion, Check::Text},
    {"maxCCU", nullptr, Check::Count, false, &Config::maxCCU},
    {"hostedVideoApiBaseUrl", &Config::hostedVideoApiBaseUrl, Check::HttpBase},
    {"hostedVideoAccessToken", &Config::hostedVideoAccessToken, Check::Text},
    {"homePage", &Config::homePage, Check::HttpUrl},
    {"appVersion", &Config::appVersion, Check::Text},
    {"dataFolder", &Config::dataFolder, Check::Path},
    {"logLevel", &Config::logLevel, Check::LogLevel},
    {"pushRelayUrl", &Config::pushRelayUrl, Check::WsUrl, true},
    {"voiceMicrophone", &Config::voiceMicrophone, Check::Microphone, true},
    {"voiceOutputFile", &Config::voiceOutputFile, Check::Path, true},
    {"httpTimeoutSeconds", nullptr, Check::Seconds, false, &Config::httpTimeoutSeconds},
    {"socketTimeoutSeconds", nullptr, Check::Seconds, false, &Config::socketTimeoutSeconds},
    {"caBundle", &Config::caBundle, Check::Path, true},
    {"soundOutputFile", &Config::soundOutputFile, Check::Path, true},
};

// Paths in the settings are relative to the settings file's folder.
std::string ResolvePath(const std::string& value, const std::filesystem::path& baseFolder) {
    std::filesystem::path path(value);
    if (path.is_relative()) {
        path = baseFolder / path;
    }
    // The normalising works on the text alone, so the target need not exist and symbolic links are
    // not followed. With base folder "/etc/expo/conf", "../data" becomes "/etc/expo/conf/../data"
    // and then "/etc/expo/data".
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Values shown in error texts: only addresses, never credentials or keys.
bool MayShowValue(Check check) {
    // This is a list of what may be shown, so a newly added kind stays hidden in error texts until
    // it is named here.
    return check == Check::HttpBase || check == Check::HttpUrl || check == Check::WsUrl ||
           check == Check::Host || check == Check::ServiceUrl;
}

bool IsAscii(std::string_view s) {
    for (char c : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool HasSpaceOrControl(std::string_view s) {
    for (char c : s) {
        // The cast keeps UTF-8 bytes out of this test: as negative chars they would count as being
        // below 0x20.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string CheckUrl(std::string_view value, std::initializer_list<std::string_view> schemes) {
    for (std::string_view scheme : schemes) {
        const std::string prefix = std::string(scheme) + "://";
        if (value.starts_with(prefix) && value.size() > prefix.size() && value[prefix.size()] != '/') {
            return HasSpaceOrControl(value) ? "must not contain spaces or control characters" : "";
        }
    }
    std::string expected;
    for (std::string_view scheme : schemes) {
        expected += (expected.empty() ? "" : " or ") + std::string(scheme) + "://";
    }
    return "must be a URL starting with " + expected;
}

// An empty result means the value is fine; otherwise the reason, without the value.
std::string Validate(Check check, const std::string& value) {
    switch (check) {
        case Check::Text:
        case Check::Path:
            return value.empty() ? "must not be empty" : "";
        case Check::HttpBase: {
            std::string reason = CheckUrl(value, {"http", "https"});
            // back() needs a non-empty string, which an empty reason guarantees: CheckUrl only
            // passes values longer than their scheme prefix.
            if (reason.empty() && value.back() == '/') {
                reason = "must not end with '/'";
            }
            return reason;
        }
        case Check::HttpUrl:
            return CheckUrl(value, {"http", "https"});
        case Check::ServiceUrl: {
            std::string reason = CheckUrl(value, {"http", "https", "ws", "wss"});
            if (reason.empty() && value.back() == '/') {
                reason = "must not end with '/'";
            }
            if (reason.empty() && value.find_first_of("?#") != std::string::npos) {
                reason = "must not have a query or fragment";
            }
            return reason;
        }
        case Check::WsUrl:
            return CheckUrl(value, {"ws", "wss"});
        case Check::Host:
            if (value.empty() || value.find("://") != std::string::npos ||
                value.find('/') != std::string::npos || HasSpaceOrControl(value)) {
                return "must be a host name without scheme or path";
            }
            return "";
        case Check::CipherKey: {
            bool printable = value.size() == 32;
            for (char c : value) {
                // Bytes outside ASCII fail whichever way char is signed: negative ones miss the
                // lower bound, large ones the upper. The length counts bytes, not characters.
                printable = printable && c >= 0x20 && c <= 0x7E;
            }
            return printable ? "" : "must be exactly 32 printable ASCII characters";
        }
        case Check::CipherIv: {
            bool digits = value.size() == 16;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
            }
            return digits ? "" : "must be exactly 16 ASCII digits";
        }
        case Check::UserName:
            if (value.empty() || !IsAscii(value) || value.find(':') != std::string::npos) {
                return "must be non-empty ASCII without ':'";
            }
            return "";
        case Check::Password:
            return IsAscii(value) ? "" : "must be ASCII";
        case Check::LogLevel:
            if (value == "info" || value == "warning" || value == "error" || value == "off") {
                return "";
            }
            return "must be one of info, warning, error, off";
        case Check::Microphone: {
            // The parse serves only as a check here; its result is dropped and the setting keeps
            // its text form.
            Result<MicrophoneChoice> choice = MicrophoneChoice::Parse(value);
            return choice ? "" : choice.Error();
        }
        case Check::Count:
        // FromText range-checks numbers itself and moves on before it would call Validate, so
        // these cases only complete the switch.
        case Check::Seconds:
            return "";
    }
    return "";
}

}  // namespace

// An underscore goes before a capital that follows a lower-case letter or digit, or that ends a
// run of capitals by starting a new word. In "maxCCU" only the first C qualifies, giving
// EXPO_MAX_CCU; "CCUMax" would split before the M, as a lower-case letter follows it, giving
// EXPO_CCU_MAX.
std::string Config::EnvironmentName(std::string_view key) {
    std::string out = "EXPO_";
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        if (upper && i > 0) {
            const char prev = key[i - 1];
            const bool prevLowerOrDigit = std::islower(static_cast<unsigned char>(prev)) ||
                                          std::isdigit(static_cast<unsigned char>(prev));
            const bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
            if (prevLowerOrDigit || (std::isupper(static_cast<unsigned char>(prev)) && nextLower)) {
                out += '_';
            }
        }
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

Config::EnvLookup Config::ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // Unset and set-but-empty stay distinct: an empty variable comes back as "" and still
        // overrides the file.
        if (!value) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

Result<Config> Config::FromText(std::string_view text, const std::filesystem::path& baseFolder,
                                const EnvLookup& env) {
    Json::Value root;
    // These two failures return at once because no setting can be looked up without an object;
    // later problems are collected instead.
    if (Result<void> parsed = Json::Parse(text, root); !parsed) {
        return Failure{"settings file is not valid JSON (" + parsed.Error() + ")"};
    }
    if (!root.IsObject()) {
        return Failure{"settings file must hold one JSON object"};
    }

    Config config;
    std::vector<std::string> problems;
    for (const Setting& setting : kSettings) {
        const std::string envName = EnvironmentName(setting.key);
        // `env` may be an empty function, which would throw if called; the file is then the only
        // source.
        std::optional<std::string> fromEnv = env ? env(envName) : std::nullopt;
        const Json::Value* fromFile = root.Find(setting.key);
        const std::string name = "setting '" + std::string(setting.key) + "'";
        if (!fromEnv && !fromFile) {
            if (setting.optional) {
                continue;
            }
            problems.push_back("missing " + name + " (or " + envName + ")");
            continue;
        }
        // Numbers are finished inside this block, and every path through it continues, because
        // their rows have no `text` member for the code below to write to.
        if (setting.check == Check::Count || setting.check == Check::Seconds) {
            std::int64_t count = -1;
            bool isInteger = false;
            if (fromEnv) {
                const std::string& s = *fromEnv;
                auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), count);
                // The whole text must be consumed: "12x" parses as 12 but stops at the x and is
                // refused. A leading space or '+' and values beyond 64 bits fail as well.
                isInteger = ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
            } else {
                isInteger = fromFile->IsInteger();
                count = fromFile->AsInt64(-1);
            }
            // Zero is refused because in these two fields it stands for no limit, which only
            // configs built in code may ask for.
            if (setting.check == Check::Seconds && (!isInteger || count < 1 || count > kMaxSeconds)) {
                problems.push_back(name + " must be a whole number of seconds from 1 to " +
                                   std::to_string(kMaxSeconds));
                continue;
            }
            // The upper bound protects the narrowing cast below: 2147483647 is accepted,
            // 2147483648 is not.
            if (!isInteger || count < 0 || count > std::numeric_limits<std::int32_t>::max()) {
                problems.push_back(name + " must be a whole number of 0 or more");
                continue;
            }
            config.*setting.number = static_cast<std::int32_t>(count);
            continue;
        }
        // The file's type matters only when no variable overrides it. A text setting written as a
        // bare JSON number is refused rather than converted.
        if (!fromEnv && !fromFile->IsString()) {
            problems.push_back(name + " must be a text");
            continue;
        }
        std::string value = fromEnv ? *fromEnv : fromFile->AsString();
        // This must come before Validate, which would reject the empty text. The field keeps its
        // empty default, so an empty variable switches off an optional setting that the file turns
        // on.
        if (setting.optional && value.empty()) {
            continue;
        }
        if (std::string reason = Validate(setting.check, value); !reason.empty()) {
            std::string problem = name + " " + reason;
            if (MayShowValue(setting.check)) {
                problem += " (is '" + value + "')";
            }
            problems.push_back(problem);
            continue;
        }
        // Resolving waits until the raw value has passed its check. Paths from variables also
        // resolve against baseFolder, not the working directory. For a microphone only the part
        // after the five characters "file:" is resolved: with base "/etc/expo", "file:mic.wav"
        // becomes "file:/etc/expo/mic.wav".
        if (setting.check == Check::Path) {
            value = ResolvePath(value, baseFolder);
        } else if (setting.check == Check::Microphone && value.starts_with("file:")) {
            value = "file:" + ResolvePath(value.substr(5), baseFolder);
        }
        config.*setting.text = std::move(value);
    }

    // Unknown keys, such as misspelt ones, never fail the load. The warning gives the key but not
    // its value, and it is logged even when the load is about to fail.
    for (const std::string& key : root.Keys()) {
        bool known = false;
        for (const Setting& setting : kSettings) {
            known = known || setting.key == key;
        }
        if (!known) {
            Log::Warning("settings file: unknown setting '" + key + "' ignored");
        }
    }

    if (!problems.empty()) {
        std::string message = "invalid settings: ";
        for (std::size_t i = 0; i < problems.size(); ++i) {
            message += (i ? "; " : "") + problems[i];
        }
        return Failure{message};
    }
    return config;
}

Result<Config> Config::Load(const std::filesystem::path& file, const EnvLookup& env) {
    Result<std::string> text = ReadInputFile(file, kSettingsFileLimit);
    if (!text) {
        return Failure{"settings file: " + text.Error()};
    }
    // A bare name like "settings.json" has an empty parent path; making it absolute first yields
    // the current directory as the base folder.
    Result<Config> config = FromText(*text, std::filesystem::absolute(file).parent_path(), env);
    if (!config) {
        // FromText never learns which file its text came from, so the path is put in front here.
        return Failure{file.string() + ": " + config.Error()};
    }
    return config;
}

}  // namespace Expo::Platform
