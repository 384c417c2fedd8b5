// Shared pieces of the stand-in backend tests: a loopback HTTP client, a clock
// the tests move by hand, and a fixture that runs the exhibition backend on port 0.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/user_store.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"

namespace ServiceTests {

using Json = nlohmann::ordered_json;  // keeps key order, which the tests check
using Headers = std::vector<std::pair<std::string, std::string>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    bool transportError = false;  // no complete HTTP answer arrived
    int status = 0;
    std::string contentType;
    std::string body;
    Json json() const;  // the body parsed; a test failure (and null) when it is not JSON
};

// Requests over loopback with bounded timeouts, so a broken server fails a test instead of hanging it.
class TestClient {
public:
    explicit TestClient(int port);
    ~TestClient();
    Reply Get(const std::string& path, const Headers& headers = {});
    Reply PostEmpty(const std::string& path, const Headers& headers = {});  // POST with "Content-Length: 0"
    Reply PostForm(const std::string& path, const Fields& fields, const Headers& headers = {});
    Reply PostJson(const std::string& path, const std::string& body, const Headers& headers = {});
    Reply PostFile(const std::string& path, const std::string& field, const std::string& filename,
                   const std::string& contentType, const std::string& content, const Headers& headers = {});
    Reply Send(const std::string& method, const std::string& path, const Headers& headers = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

Headers Bearer(const std::string& token);
Headers Basic(const std::string& user, const std::string& password);

class FakeClock {
public:
    explicit FakeClock(std::int64_t start) : m_now(start) {}
    std::int64_t Now() const { return m_now.load(); }
    void Advance(std::int64_t seconds) { m_now += seconds; }
    Expo::Services::Exhibition::Clock AsClock() {
        return [this] { return m_now.load(); };
    }

private:
    std::atomic<std::int64_t> m_now;
};

// 2025-03-10 09:00 in Dhaka (03:00 UTC): the schedule's day 1 is the next day.
constexpr std::int64_t kStartTime = 1741575600;
constexpr const char* kAppUser = "test-app";
constexpr const char* kAppPassword = "test-secret";

class ExhibitionFixture : public ::testing::Test {
public:
    // Test defaults: own credentials, short lifetimes.
    static Expo::Services::Exhibition::ExhibitionSettings TestSettings();

protected:
    FakeClock clock{kStartTime};
    std::unique_ptr<Expo::Services::UserStore> users;
    std::unique_ptr<Expo::Services::Exhibition::ExhibitionServer> server;
    std::unique_ptr<TestClient> client;

    void SetUp() override;  // Starts a server with TestSettings().
    void TearDown() override;
    void Restart(
        const Expo::Services::Exhibition::ExhibitionSettings& settings);  // A fresh server and store.

    std::string ServiceToken();
    // The code last sent to a contact ("+8801711000000" or an e-mail address).
    std::string LastCode(const std::string& contact);
    // Signs in an existing account through the OTP flow and returns its access token.
    std::string SignInByPhone(const std::string& dialCode, const std::string& number);
    std::string SignInByEmail(const std::string& email);
    // Registers a new account by e-mail and returns its access token.
    std::string RegisterByEmail(const std::string& email, const std::string& name = "New Visitor");
};

// The backend with the app's service token already in hand, as most routes want it.
class ServiceTokenFixture : public ExhibitionFixture {
protected:
    std::string service;
    void SetUp() override;
};

// The seeded demo visitor.
constexpr const char* kDemoDial = "+880";
constexpr const char* kDemoPhone = "01711000000";
constexpr const char* kDemoContact = "+8801711000000";
constexpr const char* kDemoEmail = "visitor@expo.example.com";

}  // namespace ServiceTests
