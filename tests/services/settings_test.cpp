// The exhibition backend's settings: what a settings file may say, and the clear
// errors for what it may not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exhibition/settings.h"

namespace {

using namespace Expo::Services::Exhibition;

TEST(ExhibitionSettings, AFileSetsCredentialsLifetimesVersionAndFaults) {
    auto path = std::filesystem::temp_directory_path() /
                ("exhibition-settings-" + std::to_string(::getpid()) + ".json");
    // The stream closes at the end of the statement, so the file is complete before it is loaded.
    // The "chat" section holds a key this backend does not know and must still load: unknown keys
    // are errors only inside "exhibition".
    std::ofstream(path) << R"({
        "exhibition": {
            "token_username": "app", "token_password": "pw",
            "service_token_ttl_seconds": 30, "otp_max_attempts": 2,
            "app_version": {"android_version": "3.1", "android_url": "https://store.example/x"},
            "public_base_url": "http://host:1/", "latency_jitter_ms": 40,
            "faults": [{"route": "/api/events", "status": 502, "body": "html", "times": 2}]
        },
        "chat": {"anything": "belongs to the chat backend"}
    })";
    ExhibitionSettings s = LoadExhibitionSettingsFile(path.string());
    // Removed before the checks, so a failed assertion leaves no file behind.
    std::filesystem::remove(path);
    EXPECT_EQ(s.tokenUsername, "app");
    EXPECT_EQ(s.tokenPassword, "pw");
    EXPECT_EQ(s.serviceTokenTtlSeconds, 30);
    EXPECT_EQ(s.otpMaxAttempts, 2);
    EXPECT_EQ(s.appVersion.androidVersion, "3.1");
    EXPECT_EQ(s.appVersion.androidUrl, "https://store.example/x");
    EXPECT_EQ(s.appVersion.iosVersion, "1.0");  // untouched keys keep their defaults
    EXPECT_EQ(s.publicBaseUrl, "http://host:1");
    EXPECT_EQ(s.latencyJitterMs, 40);
    // Stops the test here if the list has another size, since the next lines index its first
    // entry.
    ASSERT_EQ(s.faults.size(), 1u);
    EXPECT_EQ(s.faults[0].status, 502);
    EXPECT_EQ(s.faults[0].body, FaultSpec::Body::Html);
    EXPECT_EQ(s.faults[0].times, 2);
    EXPECT_EQ(CheckSettings(s), "");
}

TEST(ExhibitionSettings, MistakesAreNamed) {
    // These texts are the bare section, without the "exhibition" wrapper a settings file has. The
    // numbers 0, 9000 and 42 lie outside their ranges. The fault with only a route is refused for
    // having no effect, and the route "x" for lacking the leading slash.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"token_user": "x"})", "unknown exhibition setting \"token_user\""},
        {R"({"otp_ttl_seconds": "60"})", "\"otp_ttl_seconds\" must be an integer"},
        {R"({"otp_ttl_seconds": 0})", "\"otp_ttl_seconds\" must be between"},
        {R"({"dev_routes": 1})", "\"dev_routes\" must be true or false"},
        {R"({"latency_jitter_ms": 9000})", "\"latency_jitter_ms\" must be between"},
        {R"({"app_version": {"android": "1"}})", "unknown setting \"app_version.android\""},
        {R"({"faults": [{"route": "/x"}]})", "changes nothing"},
        {R"({"faults": [{"route": "x", "drop": true}]})", "must be a path"},
        {R"({"faults": [{"route": "/x", "body": "xml"}]})", "fault \"body\" must be one of"},
        {R"({"faults": [{"route": "/x", "status": 42}]})", "\"status\" must be between"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"token_username": )", "not valid JSON"},
    };
    for (const auto& [text, message] : cases) {
        // Each text has its own try block, so one that is wrongly accepted or badly reported does
        // not keep the rest from being checked.
        try {
            ParseExhibitionSettings(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << " -> " << e.what();
        }
    }
}

TEST(ExhibitionSettings, TheServerNeedsCredentialsFromOutside) {
    ExhibitionSettings s;
    // Default settings carry no credentials. CheckSettings returns a message, or an empty text
    // when nothing is wrong, so the test fills in one value at a time and watches the message
    // change.
    EXPECT_NE(CheckSettings(s).find("token credentials are missing"), std::string::npos);
    s.tokenUsername = "app";
    EXPECT_NE(CheckSettings(s).find("token password is missing"), std::string::npos);
    s.tokenPassword = "pw";
    EXPECT_EQ(CheckSettings(s), "");
    // The server splits Basic credentials at the first colon, so user "a:b" with password "pw"
    // would read as user "a" with password "b:pw".
    s.tokenUsername = "a:b";  // Basic credentials cannot carry a colon in the user name
    EXPECT_NE(CheckSettings(s), "");
}

TEST(ExhibitionSettings, TlsTakesACertificateAndItsKeyTogether) {
    ExhibitionSettings s = ParseExhibitionSettings(
        R"({"token_username":"app","token_password":"pw","tls_certificate_file":"/c.pem","tls_key_file":"/k.pem"})");
    EXPECT_EQ(s.tlsCertificateFile, "/c.pem");
    EXPECT_EQ(s.tlsKeyFile, "/k.pem");
    // The test creates neither file and the check still passes: what counts at this point is that
    // both paths are set.
    EXPECT_EQ(CheckSettings(s), "");
    s.tlsKeyFile.clear();
    EXPECT_NE(CheckSettings(s).find("tls_certificate_file and tls_key_file"), std::string::npos);
}

}  // namespace
