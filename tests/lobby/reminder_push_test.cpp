// The backend's reminder pushes: when each goes out, that it goes once, and that
// the reminders recorded in the backend's state are the ones it reads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/user_store.h"
#include "exhibition/settings.h"
#include "exhibition/state.h"
#include "platform/beast/beast_websocket.h"
#include "platform/relay/relay_push.h"
#include "push/exhibition_reminders.h"
#include "push/push_relay.h"
#include "push/reminder_pusher.h"

namespace {

using namespace Expo::Platform;
using namespace Expo::Services;
using namespace Expo::Services::Push;

// Calls Poll every 5 ms until done() holds, and returns false once 10 seconds have passed. The
// condition is tested before the clock and before the first Poll, so one that already holds
// returns true at once. Callers wrap the result in ASSERT_TRUE, which turns a timeout into a
// failure instead of a hang.
bool PumpUntil(PushMessaging& push, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        push.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Joins a running relay to one device client. SetUp ends only when the device has its token, so a
// test can put that token into a reminder straight away, and what reaches the device collects in
// bodies.
class ReminderPushes : public testing::Test {
protected:
    void SetUp() override {
        // The socket URL is read from the relay after it has started. A zero result ends SetUp
        // here, and gtest then skips the test body.
        ASSERT_NE(relay.Start(), 0);
        RelayPushOptions options;
        options.relayUrl = relay.SocketUrl();
        options.sockets = [] { return MakeBeastWebSocket(); };
        device = std::make_unique<RelayPushMessaging>(options);
        device->TokenReceived.AddListener(
            [this](PushMessaging*, const PushTokenReceivedEventArgs& e) { token = e.Token; });
        // A message without a notification is recorded as an empty string, so it still counts
        // towards bodies.size() and shows up as a mismatch.
        device->MessageReceived.AddListener([this](PushMessaging*, const PushMessageReceivedEventArgs& e) {
            bodies.push_back(e.Message.Notification ? e.Message.Notification->Body : "");
        });
        device->CheckAndFixDependenciesAsync([](PushDependencyStatus) {});
        ASSERT_TRUE(PumpUntil(*device, [&] { return !token.empty(); }));
    }

    // Declared before device, so the device client is destroyed first, while the relay it talks to
    // still exists.
    PushRelay relay{PushRelayOptions{}};
    std::unique_ptr<RelayPushMessaging> device;
    std::string token;
    std::vector<std::string> bodies;
    // The pushers' clock, in seconds. It moves only when a test changes it, so lead times are
    // exact and don't depend on how long pumping takes.
    std::atomic<std::int64_t> now{1'000'000};
};

TEST_F(ReminderPushes, GoOutOnceFromTheLeadTimeUntilTheStart) {
    struct Case {
        std::string slug;
        std::int64_t startsIn;  // seconds from now
        bool sentNow;
    };
    // The cases sit on both edges of the window: with a lead of 900 seconds, 900 is sent and 901
    // is not, while a start exactly now (0) is already too late.
    const std::vector<Case> cases = {
        {"later", 901, false}, {"due", 900, true},   {"soon", 30, true},
        {"started", 0, false}, {"past", -60, false},
    };
    std::vector<PendingReminder> pending;
    for (const Case& c : cases) {
        pending.push_back({7, c.slug, "Seminar " + c.slug, now + c.startsIn, token});
    }
    // Due at the same moment as user-visible "due", but with a token unknown to the relay: it must
    // neither add to Tick's count nor reach the device.
    pending.push_back({8, "due", "Seminar due", now + 900, "a-token-the-relay-never-issued"});
    ReminderPusherOptions options;
    options.leadSeconds = 900;
    // The source hands back the full list on each Tick, including what was already sent, so the
    // pusher itself has to remember what went out.
    ReminderPusher pusher(
        relay, [&] { return pending; }, options, [&] { return now.load(); });

    EXPECT_EQ(pusher.Tick(), 2);
    EXPECT_EQ(pusher.Tick(), 0) << "each reminder goes out once";
    ASSERT_TRUE(PumpUntil(*device, [&] { return bodies.size() == 2; }));
    // 900 seconds reads as 15 minutes, and 30 seconds reads as "a minute", not as zero minutes.
    EXPECT_EQ(bodies, (std::vector<std::string>{"Seminar due starts in 15 minutes",
                                                "Seminar soon starts in a minute"}));

    // 901 - 2 leaves 899 seconds, which is still announced as 15 minutes. "due" and "soon" remain
    // inside their window too, so a count of 1 also shows that they are not repeated.
    now += 2;  // "later" is now within its lead time
    EXPECT_EQ(pusher.Tick(), 1);
    ASSERT_TRUE(PumpUntil(*device, [&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies.back(), "Seminar later starts in 15 minutes");
}

TEST_F(ReminderPushes, ReadRecordedRemindersOfUsersWithADeviceFromTheBackendState) {
    UserStore users(":memory:");
    {
        // Held while the users and reminders are written, and released at the end of the block,
        // before the reminder source reads the store.
        auto lock = users.Db().Lock();
        Exhibition::ExhibitionState state(users.Db(), Exhibition::OtpRules{});
        const auto withDevice =
            users.Create({"Ada", "+880", "1711000001", "", "female", 30, token, "android"}, "");
        const auto without = users.Create({"Bo", "+880", "1711000002", "", "male", 30, "", "android"}, "");
        ASSERT_TRUE(withDevice && without);
        // Of the three reminders recorded here only one may come back: the unknown slug drops out,
        // and so does the reminder of the user whose push token is empty.
        state.AddReminders(*withDevice, {"opening-ceremony", "no-such-event"}, now);
        state.AddReminders(*without, {"opening-ceremony"}, now);
    }
    Exhibition::ExhibitionSettings settings;
    ReminderSource source = MakeExhibitionReminderSource(users, settings, now);
    const std::vector<PendingReminder> found = source();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].slug, "opening-ceremony");
    EXPECT_EQ(found[0].title, "Opening Ceremony");
    EXPECT_EQ(found[0].pushToken, token);
    EXPECT_GT(found[0].startsAt, now.load()) << "the seed's schedule starts after the server's first day";

    ReminderPusherOptions options;
    // Makes the lead 10 seconds longer than the time left, so the reminder is due now wherever the
    // seed puts it: a start 5,000 seconds away gives a lead of 5,010.
    options.leadSeconds = static_cast<int>(found[0].startsAt - now + 10);
    ReminderPusher pusher(relay, source, options, [&] { return now.load(); });
    EXPECT_EQ(pusher.Tick(), 1);
    ASSERT_TRUE(PumpUntil(*device, [&] { return bodies.size() == 1; }));
    // rfind with position 0 tests for a prefix. The rest of the text depends on the seed's start
    // time, so it is not compared.
    EXPECT_EQ(bodies[0].rfind("Opening Ceremony starts in ", 0), 0u) << bodies[0];
}

TEST(IsoTimes, ParseTheBackendsFormatOnly) {
    // One day after the epoch is 86,400 seconds, and the fraction is accepted. A bare clock time
    // or an empty string gives nullopt, and month 13 is refused, not carried over into the next
    // year.
    EXPECT_EQ(ParseIsoTime("1970-01-02T00:00:00.000000Z"), std::optional<std::int64_t>(86400));
    EXPECT_EQ(ParseIsoTime("2025-03-14T04:00:00Z"), std::optional<std::int64_t>(1741924800));
    EXPECT_EQ(ParseIsoTime("10:00 AM"), std::nullopt);
    EXPECT_EQ(ParseIsoTime(""), std::nullopt);
    EXPECT_EQ(ParseIsoTime("2025-13-14T04:00:00Z"), std::nullopt);
}

}  // namespace
