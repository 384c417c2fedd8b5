/*
 * Checks how settings text and environment variables become a Config, and which error comes out
 * when they do not. Nearly every test starts from one complete set of settings, changes or removes
 * a single entry, and loads the result through the real JSON parser. The environment is passed in
 * as a lookup function, so variables set on the machine cannot alter the results; one test uses
 * the real environment on purpose. Errors must name the setting at fault without repeating secret
 * values.
 */
#include "platform/config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/json.h"
#include "platform/log.h"

namespace {

using namespace Expo::Platform;
namespace fs = std::filesystem;

// The secrets are distinctive texts, so the leak checks can search error messages and the log for
// them.
const std::string kKey = "k3y-0f-th1rty-tw0-ch4racters!!xx";  // 32 characters
const std::string kIv = "8080808080808080";
const std::string kPassword = "pa55w0rd-value";
const std::string kVideoToken = "v1de0-t0ken-value";

// Holds the required settings and no others. One test removes each entry in turn and expects an
// error, so an optional setting such as caBundle, pushRelayUrl or realtimeUrl must not be added
// here. A new required setting must be.
Json::Value ValidSettings() {
    return Json::Value::MakeObject()
        .Set("backendBaseUrl", "http://127.0.0.1:8080")
        .Set("chatHost", "127.0.0.1:8090")
        .Set("chatRestBaseUrl", "http://127.0.0.1:8090")
        .Set("chatSocketUrl", "ws://127.0.0.1:8090/ws?authToken=")
        .Set("flagServiceBaseUrl", "http://127.0.0.1:8080/flags")
        .Set("sessionCipherKey", kKey)
        .Set("sessionCipherIv", kIv)
        .Set("tokenUserName", "app-user")
        .Set("tokenPassword", kPassword)
        .Set("realtimeAppId", "rt-app")
        .Set("realtimeChatAppId", "rt-chat")
        .Set("realtimeVoiceAppId", "rt-voice")
        .Set("realtimeRegion", "eu")
        .Set("realtimeServer", "127.0.0.1:5055")
        .Set("realtimeProtocol", "udp")
        .Set("realtimeChatHistory", 20)
        .Set("gameVersion", "1")
        .Set("maxCCU", 12)
        .Set("hostedVideoApiBaseUrl", "https://video.test")
        .Set("hostedVideoAccessToken", kVideoToken)
        .Set("homePage", "https://expo.test/home")
        .Set("appVersion", "1.2")
        .Set("dataFolder", "state")
        .Set("logLevel", "warning")
        .Set("httpTimeoutSeconds", 20)
        .Set("socketTimeoutSeconds", 45);
}

// Copies everything except one entry, pairing Keys() and Items() by index. A key that does not
// exist gives a full copy, so a misspelt name removes nothing.
Json::Value Without(std::string_view key) {
    Json::Value all = ValidSettings();
    Json::Value out = Json::Value::MakeObject();
    for (std::size_t i = 0; i < all.Size(); ++i) {
        if (all.Keys()[i] != key) {
            out.Set(all.Keys()[i], all.Items()[i]);
        }
    }
    return out;
}

// The returned function owns the map, so it can outlive this call. A variable that is absent gives
// nullopt, while one set to an empty text gives that empty text; Config treats the two
// differently.
Config::EnvLookup Env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// The environment is empty unless a test supplies one. "/srv/expo" plays the folder of the
// settings file, against which relative paths are resolved; it does not have to exist.
Result<Config> Load(const Json::Value& settings, const Config::EnvLookup& env = Env({})) {
    return Config::FromText(settings.Dump(), "/srv/expo", env);
}

TEST(Config, ValidFileLoadsEverySetting) {
    Result<Config> config = Load(ValidSettings());
    ASSERT_TRUE(config.Ok()) << config.Error();
    EXPECT_EQ(config->backendBaseUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(config->chatHost, "127.0.0.1:8090");
    EXPECT_EQ(config->chatSocketUrl, "ws://127.0.0.1:8090/ws?authToken=");
    EXPECT_EQ(config->sessionCipherKey, kKey);
    EXPECT_EQ(config->sessionCipherIv, kIv);
    EXPECT_EQ(config->tokenPassword, kPassword);
    EXPECT_EQ(config->realtimeServer, "127.0.0.1:5055");
    EXPECT_EQ(config->maxCCU, 12);
    EXPECT_EQ(config->realtimeChatHistory, 20);
    EXPECT_EQ(config->appVersion, "1.2");
    EXPECT_EQ(config->dataFolder, "/srv/expo/state");  // relative to the settings file's folder
    EXPECT_EQ(config->logLevel, "warning");
    EXPECT_EQ(config->httpTimeoutSeconds, 20);
    EXPECT_EQ(config->socketTimeoutSeconds, 45);
    EXPECT_EQ(config->caBundle, "");  // optional: the system's certificate store
}

TEST(Config, EveryMissingSettingIsNamed) {
    for (std::size_t i = 0; i < ValidSettings().Size(); ++i) {
        // The key is copied because the temporary settings object it comes from is gone after this
        // line.
        const std::string key = ValidSettings().Keys()[i];
        Result<Config> config = Load(Without(key));
        ASSERT_FALSE(config.Ok()) << key;
        EXPECT_NE(config.Error().find("missing setting '" + key + "'"), std::string::npos) << config.Error();
        // The message also gives the variable that could supply the value, so either remedy can be
        // read from it.
        EXPECT_NE(config.Error().find(Config::EnvironmentName(key)), std::string::npos) << config.Error();
    }
    // All problems at once, not just the first.
    Json::Value none = Json::Value::MakeObject();
    Result<Config> empty = Load(none);
    ASSERT_FALSE(empty.Ok());
    // One setting from the start of the list and one from near its end show that loading does not
    // stop at the first gap.
    EXPECT_NE(empty.Error().find("'backendBaseUrl'"), std::string::npos);
    EXPECT_NE(empty.Error().find("'logLevel'"), std::string::npos);
}

TEST(Config, ThePushRelayIsOptionalButCheckedWhenGiven) {
    Result<Config> absent = Load(ValidSettings());
    ASSERT_TRUE(absent.Ok()) << absent.Error();
    EXPECT_EQ(absent->pushRelayUrl, "");

    // An empty text counts as not given and skips the address check.
    Result<Config> empty = Load(ValidSettings().Set("pushRelayUrl", ""));
    ASSERT_TRUE(empty.Ok()) << empty.Error();
    EXPECT_EQ(empty->pushRelayUrl, "");

    Result<Config> given = Load(ValidSettings(), Env({{"EXPO_PUSH_RELAY_URL", "ws://127.0.0.1:9000"}}));
    ASSERT_TRUE(given.Ok()) << given.Error();
    EXPECT_EQ(given->pushRelayUrl, "ws://127.0.0.1:9000");

    Result<Config> wrong = Load(ValidSettings().Set("pushRelayUrl", "http://127.0.0.1:9000"));
    ASSERT_FALSE(wrong.Ok());
    EXPECT_NE(wrong.Error().find("'pushRelayUrl'"), std::string::npos) << wrong.Error();
}

TEST(Config, TheCaBundleIsOptionalAndResolvedBesideTheFile) {
    Result<Config> given = Load(ValidSettings().Set("caBundle", "tls/ca.pem"));
    ASSERT_TRUE(given.Ok()) << given.Error();
    EXPECT_EQ(given->caBundle, "/srv/expo/tls/ca.pem");
    // An empty value stays empty. Resolving it like a relative path would turn it into the
    // settings folder itself.
    Result<Config> empty = Load(ValidSettings().Set("caBundle", ""));
    ASSERT_TRUE(empty.Ok()) << empty.Error();
    EXPECT_EQ(empty->caBundle, "");
    // An absolute path is taken as it is. Variables are always text, so "7" is converted to a
    // number here, whereas a number written as text in the file is refused.
    Result<Config> fromEnv =
        Load(ValidSettings(), Env({{"EXPO_HTTP_TIMEOUT_SECONDS", "7"}, {"EXPO_CA_BUNDLE", "/etc/ca.pem"}}));
    ASSERT_TRUE(fromEnv.Ok()) << fromEnv.Error();
    EXPECT_EQ(fromEnv->httpTimeoutSeconds, 7);
    EXPECT_EQ(fromEnv->caBundle, "/etc/ca.pem");
}

TEST(Config, TheRealtimeServiceAddressIsOptional) {
    Result<Config> absent = Load(ValidSettings());
    ASSERT_TRUE(absent.Ok()) << absent.Error();
    EXPECT_EQ(absent->realtimeUrl, "");
    Result<Config> given = Load(ValidSettings().Set("realtimeUrl", "http://127.0.0.1:2567"));
    ASSERT_TRUE(given.Ok()) << given.Error();
    EXPECT_EQ(given->realtimeUrl, "http://127.0.0.1:2567");
    Result<Config> env = Load(ValidSettings(), Env({{"EXPO_REALTIME_URL", "wss://rt.test"}}));
    ASSERT_TRUE(env.Ok()) << env.Error();
    EXPECT_EQ(env->realtimeUrl, "wss://rt.test");
    // Only the address is optional: the chat history length stays required even when no address is
    // given.
    Result<Config> noHistory = Load(Without("realtimeChatHistory"));
    ASSERT_FALSE(noHistory.Ok());
    EXPECT_NE(noHistory.Error().find("'realtimeChatHistory'"), std::string::npos) << noHistory.Error();
}

TEST(Config, EnvironmentNames) {
    // An underscore goes before each new word and all letters become capitals. A run of capitals
    // counts as one word: maxCCU gives EXPO_MAX_CCU, not EXPO_MAX_C_C_U.
    const std::pair<const char*, const char*> names[] = {
        {"backendBaseUrl", "EXPO_BACKEND_BASE_URL"},
        {"maxCCU", "EXPO_MAX_CCU"},
        {"sessionCipherIv", "EXPO_SESSION_CIPHER_IV"},
        {"hostedVideoApiBaseUrl", "EXPO_HOSTED_VIDEO_API_BASE_URL"},
        {"realtimeAppId", "EXPO_REALTIME_APP_ID"}};
    for (const auto& [key, env] : names) {
        EXPECT_EQ(Config::EnvironmentName(key), env);
    }
}

TEST(Config, EnvironmentOverridesTheFileAndFillsGaps) {
    // The file lacks tokenPassword and the variable supplies an empty one. If an empty variable
    // were treated as unset, loading would fail with a missing setting.
    Result<Config> config =
        Load(Without("tokenPassword"), Env({{"EXPO_BACKEND_BASE_URL", "https://other.test"},
                                            {"EXPO_MAX_CCU", "30"},
                                            {"EXPO_TOKEN_PASSWORD", ""},
                                            {"EXPO_DATA_FOLDER", "/var/lib/expo"}}));
    ASSERT_TRUE(config.Ok()) << config.Error();
    EXPECT_EQ(config->backendBaseUrl, "https://other.test");
    EXPECT_EQ(config->maxCCU, 30);
    EXPECT_EQ(config->tokenPassword, "");  // an empty password is allowed
    EXPECT_EQ(config->dataFolder, "/var/lib/expo");

    // And through the real process environment.
    ::setenv("EXPO_GAME_VERSION", "from-env", 1);
    // Without a lookup argument, FromText reads the process environment. The variable is removed
    // again before the assertions, since a failing ASSERT returns early and would leave it set for
    // later tests.
    Result<Config> fromProcess = Config::FromText(ValidSettings().Dump(), "/");
    ::unsetenv("EXPO_GAME_VERSION");
    ASSERT_TRUE(fromProcess.Ok()) << fromProcess.Error();
    EXPECT_EQ(fromProcess->gameVersion, "from-env");
}

// One wrong value for a setting, with a piece of the reason the error must give.
struct Malformed {
    const char* key;
    Json::Value value;
    const char* reason;
};

TEST(Config, MalformedValuesAreNamedWithoutLeakingSecrets) {
    // Each rule is tried just outside its limits. The key appears with 31 and 33 characters, and
    // once as 30 characters plus a two-byte letter: that makes 32 bytes, so a length check alone
    // would let it through. The timeouts use 0 and 3601 around the range 1 to 3600, and numbers
    // given as text are refused.
    const Malformed cases[] = {
        {"sessionCipherKey", Json::Value(kKey.substr(1)), "32 printable ASCII"},
        {"sessionCipherKey", Json::Value(kKey + "x"), "32 printable ASCII"},
        {"sessionCipherKey", Json::Value(kKey.substr(2) + "\xC3\xA9"), "32 printable ASCII"},
        {"sessionCipherIv", Json::Value("808080808080808"), "16 ASCII digits"},
        {"sessionCipherIv", Json::Value("80808080808080a0"), "16 ASCII digits"},
        {"backendBaseUrl", Json::Value("ftp://127.0.0.1"), "http:// or https://"},
        {"backendBaseUrl", Json::Value("127.0.0.1:8080"), "http:// or https://"},
        {"backendBaseUrl", Json::Value("http://127.0.0.1:8080/"), "must not end with '/'"},
        {"backendBaseUrl", Json::Value("https://"), "http:// or https://"},
        {"chatSocketUrl", Json::Value("https://127.0.0.1/ws?authToken="), "ws:// or wss://"},
        {"homePage", Json::Value("javascript:alert(1)"), "http:// or https://"},
        {"flagServiceBaseUrl", Json::Value("http://a b"), "spaces"},
        {"chatHost", Json::Value("wss://chat.test"), "host name"},
        {"tokenUserName", Json::Value("a:b"), "without ':'"},
        {"tokenPassword", Json::Value(kPassword + "\xC3\xA9"), "ASCII"},
        {"maxCCU", Json::Value(-1), "whole number"},
        {"maxCCU", Json::Value("12"), "whole number"},
        {"maxCCU", Json::Value(1.5), "whole number"},
        {"httpTimeoutSeconds", Json::Value(0), "from 1 to 3600"},
        {"httpTimeoutSeconds", Json::Value(3601), "from 1 to 3600"},
        {"httpTimeoutSeconds", Json::Value(2.5), "from 1 to 3600"},
        {"socketTimeoutSeconds", Json::Value(-5), "from 1 to 3600"},
        {"socketTimeoutSeconds", Json::Value("30"), "from 1 to 3600"},
        {"caBundle", Json::Value(3), "must be a text"},
        {"realtimeChatHistory", Json::Value(-3), "whole number"},
        {"realtimeUrl", Json::Value("127.0.0.1:2567"), "http:// or https:// or ws:// or wss://"},
        {"realtimeUrl", Json::Value("ws://127.0.0.1:2567/"), "must not end with '/'"},
        {"realtimeUrl", Json::Value("http://127.0.0.1:2567?x=1"), "query"},
        {"logLevel", Json::Value("verbose"), "info, warning, error, off"},
        {"gameVersion", Json::Value(""), "must not be empty"},
        {"gameVersion", Json::Value(1), "must be a text"},
        {"hostedVideoAccessToken", Json::Value(7), "must be a text"},
    };
    for (const Malformed& c : cases) {
        Json::Value settings = ValidSettings();
        settings.Set(c.key, c.value);
        // Created before loading, so it catches whatever the load writes to the log.
        LogCapture log;
        Result<Config> config = Load(settings);
        ASSERT_FALSE(config.Ok()) << c.key;
        EXPECT_NE(config.Error().find("setting '" + std::string(c.key) + "'"), std::string::npos)
            << config.Error();
        EXPECT_NE(config.Error().find(c.reason), std::string::npos) << config.Error();
        // Pieces are searched for, not whole values, because the cases alter the secrets.
        // Characters 2 to 21 of the key occur in all three altered keys, and the first 15 digits
        // of the IV are exactly the value that is too short.
        for (const std::string& secret : {kKey.substr(2, 20), kIv.substr(0, 15), kPassword, kVideoToken}) {
            EXPECT_EQ(config.Error().find(secret), std::string::npos) << config.Error();
            EXPECT_FALSE(log.Contains(secret));
        }
    }
    // The same through the environment.
    Result<Config> config = Load(ValidSettings(), Env({{"EXPO_SESSION_CIPHER_IV", "123"}}));
    ASSERT_FALSE(config.Ok());
    // The error uses the name from the file even when the bad value came from a variable.
    EXPECT_NE(config.Error().find("'sessionCipherIv'"), std::string::npos);
}

TEST(Config, FileErrors) {
    LogCapture log;
    Result<Config> missing = Config::Load("/nonexistent/expo/settings.json", Env({}));
    ASSERT_FALSE(missing.Ok());
    EXPECT_NE(missing.Error().find("/nonexistent/expo/settings.json"), std::string::npos);

    // The text breaks off after the key, so the parser fails with the secret already read. The
    // message must not quote the input.
    Result<Config> broken = Config::FromText("{\"sessionCipherKey\":\"" + kKey + "\",", "/", Env({}));
    ASSERT_FALSE(broken.Ok());
    EXPECT_NE(broken.Error().find("not valid JSON"), std::string::npos);
    EXPECT_EQ(broken.Error().find(kKey), std::string::npos);

    // Valid JSON, but a list where an object is needed.
    EXPECT_FALSE(Config::FromText("[]", "/", Env({})).Ok());

    Json::Value extra = ValidSettings();
    // Differs from the real name only in the case of the last letters. Unknown settings do not
    // stop loading, but they are named in the log so that a typing error can be found.
    extra.Set("backendBaseURL", "http://typo");
    ASSERT_TRUE(Load(extra).Ok());
    EXPECT_TRUE(log.Contains("backendBaseURL"));
}

TEST(Config, ExampleFileIsComplete) {
    const fs::path example = fs::path(EXPO_TEST_FIXTURES) / "../../data/settings.example.json";
    // With an empty environment nothing can fill a gap, so a new required setting must also go
    // into the example file or this test fails.
    Result<Config> config = Config::Load(example, Env({}));
    ASSERT_TRUE(config.Ok()) << config.Error();
    // The .invalid ending is reserved and never resolves, so an unedited example cannot reach a
    // real server.
    EXPECT_NE(config->backendBaseUrl.find("example.invalid"), std::string::npos);
}

TEST(Config, LoadsFromAFileAndResolvesTheDataFolderBesideIt) {
    // mkdtemp replaces the X characters in place, so the text must be writable and is read only
    // after the call.
    std::string pattern = (fs::temp_directory_path() / "expo-config-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    {
        // The inner block closes the stream, which writes the file out completely before it is
        // loaded.
        std::ofstream out(dir / "settings.json");
        out << ValidSettings().Dump();
    }
    Result<Config> config = Config::Load(dir / "settings.json", Env({}));
    ASSERT_TRUE(config.Ok()) << config.Error();
    // The configured "state" is relative and ends up beside the file, not in the working directory
    // of the test.
    EXPECT_EQ(fs::path(config->dataFolder), (dir / "state").lexically_normal());
    fs::remove_all(dir);
}

}  // namespace
