// Per-user state and the live counter: reminders, visitor count, analytics and
// contact shares, and what the loopback-only developer routes show of them.
#include <gtest/gtest.h>

#include <thread>

#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Writes per-user and shared state through the public routes, then reads it back through the same
// routes or the /dev ones. The State tests act as a visitor signed in by phone during SetUp, after
// the base fixture's own setup, and some sign in a second visitor to show that records are kept
// apart. The Counter tests use a service token instead, since the live count is one number shared
// by all callers. Many tests finish by sending bad input and reading the state again, to show that
// a refusal stored nothing.
class State : public ExhibitionFixture {
protected:
    std::string user;
    void SetUp() override {
        ExhibitionFixture::SetUp();
        user = SignInByPhone(kDemoDial, kDemoPhone);
    }
    // Takes the token as a parameter so that a second visitor's list can be read too, while
    // SetReminders writes for user alone.
    Json Reminders(const std::string& token) {
        auto r = client->Get("/api/account/events", Bearer(token));
        EXPECT_EQ(r.status, 200);
        return r.json();
    }
    // Keeps the server's order and any repeats, so comparing the result with a vector checks both.
    std::vector<std::string> ReminderSlugs(const std::string& token) {
        std::vector<std::string> slugs;
        Json list = Reminders(token);
        for (const auto& d : list["data"]) {
            slugs.push_back(d["slug"]);
        }
        return slugs;
    }
    // The body is raw text rather than a JSON value, which lets tests send input that does not
    // parse.
    Json SetReminders(const std::string& body) {
        return client->PostJson("/api/account/events/update", body, Bearer(user)).json();
    }
};

TEST_F(State, RemindersRoundTripAsRecordsOfTheirEvents) {
    EXPECT_TRUE(Reminders(user)["data"].empty());
    Json set = SetReminders(R"({"events":["cloud-for-public-services","building-a-smart-bangladesh"]})");
    EXPECT_EQ(set["statusCode"], 800200) << set.dump();
    Json list = Reminders(user)["data"];
    // Stops the test when the size is wrong, because the lines below index both elements.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["slug"], "cloud-for-public-services");
    EXPECT_EQ(list[1]["slug"], "building-a-smart-bangladesh");
    const Json& d = list[0];
    for (const char* key : {"id", "event_type_id", "event_day_id", "event_room_id", "status"}) {
        EXPECT_TRUE(d[key].is_number_integer()) << key;
    }
    for (const char* key : {"title", "short_content", "content", "slug", "image", "thumb", "video_path",
                            "live_video_path", "start_time", "end_time", "created_at", "updated_at"}) {
        EXPECT_TRUE(d[key].is_string()) << key;
    }
    // The pivot ties the event to the visitor, so its event_id has to repeat the id of the record
    // that holds it.
    EXPECT_EQ(d["pivot"]["event_id"], d["id"]);
    EXPECT_TRUE(d["pivot"]["user_id"].is_number_integer());
    EXPECT_EQ(d["event_type_id"], 2);  // a webinar
}

// Each list is merged into what is stored. The first leaves one reminder, the second adds
// telemedicine-at-scale once despite the repeat, and the empty list is accepted but clears
// nothing. The result keeps the order in which the reminders were first added.
TEST_F(State, RemindersAreOnlyAddedNeverDroppedByALaterList) {
    ASSERT_EQ(SetReminders(R"({"events":["cloud-for-public-services"]})")["statusCode"], 800200);
    // A list sent from another hall, with a repeat and the first one left out.
    ASSERT_EQ(SetReminders(R"({"events":["telemedicine-at-scale","telemedicine-at-scale"]})")["statusCode"],
              800200);
    ASSERT_EQ(SetReminders(R"({"events":[]})")["statusCode"], 800200);
    EXPECT_EQ(ReminderSlugs(user),
              (std::vector<std::string>{"cloud-for-public-services", "telemedicine-at-scale"}));
    // Another user has reminders of their own.
    EXPECT_TRUE(ReminderSlugs(SignInByEmail("second.visitor@expo.example.com")).empty());
}

TEST_F(State, ABadReminderListChangesNothing) {
    ASSERT_EQ(SetReminders(R"({"events":["cloud-for-public-services"]})")["statusCode"], 800200);
    // The first body mixes a known slug with an unknown one, so the known one must not be added
    // either. The rest have a string or numbers where slugs in an array are expected, no events
    // key, text that is not JSON, and an array without its enclosing object.
    for (const char* body : {R"({"events":["telemedicine-at-scale","no-such-event"]})", R"({"events":"x"})",
                             R"({"events":[1]})", R"({})", "not json", R"(["cloud-for-public-services"])"}) {
        EXPECT_EQ(SetReminders(body)["statusCode"], 800422) << body;
    }
    EXPECT_EQ(ReminderSlugs(user), (std::vector<std::string>{"cloud-for-public-services"}));
}

class Counter : public ServiceTokenFixture {
protected:
    // The client is passed in so that each thread of the concurrency test can use its own.
    Json Change(TestClient& c, const std::string& value) {
        return c.PostForm("/api/live-multiplayer-users", {{"value", value}}, Bearer(service)).json();
    }
    // Posts to the same route as Change but without a value field, which reads the count and
    // leaves it alone. A value that is present but empty is refused instead.
    Json Read() { return client->PostEmpty("/api/live-multiplayer-users", Bearer(service)).json(); }
};

TEST_F(Counter, CountsUpAndDownButNeverBelowZero) {
    EXPECT_EQ(Read()["data"], 0);
    // Going below zero is cut off, not remembered: after two decrements at 0, a single increment
    // gives 1, where a stored -2 would have given -1.
    EXPECT_EQ(Change(*client, "-1")["data"], 0);
    EXPECT_EQ(Change(*client, "-1")["data"], 0);
    EXPECT_EQ(Change(*client, "1")["data"], 1);
    EXPECT_EQ(Change(*client, "+1")["data"], 2);
    EXPECT_EQ(Change(*client, "-1")["data"], 1);
    EXPECT_EQ(Read()["data"], 1);
    // Only single steps up or down count as valid. A refusal still carries the current count, 1,
    // in its data.
    for (const char* bad : {"5", "0", "-2", "one", ""}) {
        Json j = Change(*client, bad);
        EXPECT_EQ(j["statusCode"], 800422) << bad;
        EXPECT_EQ(j["data"], 1);
    }
    EXPECT_EQ(Read()["statusCode"], 800200);
}

TEST_F(Counter, ConcurrentChangesAreAllCounted) {
    // Six threads with ten increments each must give 60; a lost update would leave the total
    // lower.
    constexpr int kThreads = 6, kEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            TestClient own(server->Port());
            for (int i = 0; i < kEach; ++i) {
                Change(own, "1");
            }
        });
    }
    // All threads are joined before the count is read, and before the variables they captured by
    // reference go away.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(Read()["data"], kThreads * kEach);
}

TEST_F(Counter, ARestartedServerStartsFromZero) {
    Change(*client, "1");
    Change(*client, "1");
    Restart(TestSettings());
    // A token is requested from the restarted server before Read() sends it. The count was 2
    // before the restart, so 0 shows that it was not kept.
    service = ServiceToken();
    EXPECT_EQ(Read()["data"], 0);
}

TEST_F(State, AnalyticsEventsAreStoredPerUser) {
    const std::string view = R"({"event_name":"stall_view","data":{"exhibitor_slug":"tech-valley-ltd"}})";
    const std::string brochure = R"({"event_name":"brochure_open","data":{"exhibitor_slug":"haat-online"}})";
    for (const auto& body : {view, brochure}) {
        auto r = client->PostJson("/api/analytics/send", body, Bearer(user));
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.json()["statusCode"], 800200);
    }
    // The second visitor's event makes the user_id filter matter: three events are stored, but
    // only two may come back for the first visitor.
    std::string other = SignInByEmail("second.visitor@expo.example.com");
    client->PostJson("/api/analytics/send",
                     R"({"event_name":"company_video_watch","data":{"exhibitor_slug":"x"}})", Bearer(other));
    Json me = client->PostEmpty("/api/auth/me", Bearer(user)).json();
    std::int64_t id = me["data"]["id"];
    Json mine = client->Get("/dev/analytics?user_id=" + std::to_string(id)).json()["data"];
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]["event_name"], "stall_view");
    // The stored body is the whole request, event_name included, not just its data part.
    EXPECT_EQ(mine[0]["body"], Json::parse(view));
    EXPECT_EQ(mine[1]["event_name"], "brochure_open");
    EXPECT_EQ(client->Get("/dev/analytics").json()["data"].size(), 3u);

    // In turn: no body, an array, no event name, an empty name, data that is not an object, and
    // cut-off JSON. The total must still be 3 afterwards.
    for (const char* bad : {"", "[]", R"({"data":{}})", R"({"event_name":"","data":{}})",
                            R"({"event_name":"x","data":"y"})", "{\"event_name\":"}) {
        EXPECT_EQ(client->PostJson("/api/analytics/send", bad, Bearer(user)).json()["statusCode"], 800422)
            << bad;
    }
    EXPECT_EQ(client->Get("/dev/analytics").json()["data"].size(), 3u);
}

TEST_F(State, ContactSharesNameAKnownExhibitor) {
    Json ok = client->PostForm("/api/contact-share", {{"exhibitor", "tech-valley-ltd"}}, Bearer(user)).json();
    EXPECT_EQ(ok["statusCode"], 800200);
    EXPECT_TRUE(ok["data"].is_string());
    // The request names the exhibitor by slug, while the answer's text has to contain the display
    // name.
    EXPECT_NE(ok["data"].get<std::string>().find("Tech Valley Ltd."), std::string::npos);
    // Pressing twice shares twice.
    client->PostForm("/api/contact-share", {{"exhibitor", "tech-valley-ltd"}}, Bearer(user));
    // An unknown exhibitor (800404) is told apart from an empty one (800422). Neither is recorded,
    // so two shares remain below.
    Json unknown = client->PostForm("/api/contact-share", {{"exhibitor", "nobody"}}, Bearer(user)).json();
    EXPECT_EQ(unknown["statusCode"], 800404);
    EXPECT_TRUE(unknown["data"].is_string());
    EXPECT_EQ(client->PostForm("/api/contact-share", {{"exhibitor", ""}}, Bearer(user)).json()["statusCode"],
              800422);

    Json shares = client->Get("/dev/contact-shares").json()["data"];
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0]["exhibitor"], "tech-valley-ltd");
    // The sharer's own id plus one belongs to someone with no shares, so the filter has to return
    // an empty list.
    std::int64_t id = shares[0]["user_id"];
    EXPECT_EQ(client->Get("/dev/contact-shares?user_id=" + std::to_string(id + 1)).json()["data"].size(), 0u);
}

TEST_F(State, TheOutboxIsReadByAnyFormOfTheContact) {
    // This fixture holds only a visitor's token, and the code request below is sent with a service
    // token.
    std::string service = ServiceToken();
    client->PostForm("/api/auth/login/otp", {{"dial_code", "+880"}, {"phone_number", "01711000000"}},
                     Bearer(service));
    // The plus is written %2B because a bare one in a query is commonly decoded as a space. The
    // spaced form and the split form, with its leading 0, must both lead to +8801711000000.
    for (const char* query : {"contact=%2B8801711000000", "contact=%2B880%201711%20000000",
                              "dial_code=%2B880&phone_number=01711000000"}) {
        // The fixture's sign-in sent one code already; this request sent a second.
        EXPECT_EQ(client->Get(std::string("/dev/outbox?") + query).json()["data"].size(), 2u) << query;
    }
    // Without a contact the outbox is refused rather than listed in full.
    EXPECT_EQ(client->Get("/dev/outbox").json()["statusCode"], 800422);
}

}  // namespace
