// Notifications with several listeners and scoped subscriptions.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/log.h"

using namespace Expo::Platform;

TEST(Event, RaisingWithoutListenersDoesNothingAndListenersRunInOrder) {
    Event<int, const std::string&> e;
    e.Raise(1, "nobody");
    std::vector<std::string> seen;
    // The handles are held in named variables because a discarded Subscription would detach its
    // listener at once.
    Subscription a =
        e.Subscribe([&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
    Subscription b =
        e.Subscribe([&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
    e.Raise(2, "x");
    EXPECT_EQ(seen, (std::vector<std::string>{"a2x", "b2x"}));
    EXPECT_EQ(e.ListenerCount(), 2u);
}

TEST(Event, SubscriptionDetachesOnResetDestructionAndMove) {
    Event<> e;
    int calls = 0;
    Subscription kept;
    {
        Subscription scoped = e.Subscribe([&] { ++calls; });
        // After the move the listener belongs to kept, so the end of scoped at the closing brace
        // must not detach it.
        kept = std::move(scoped);
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kept.Active());
    kept.Reset();
    EXPECT_FALSE(kept.Active());
    e.Raise();
    EXPECT_EQ(calls, 1);
    {
        // Nothing takes this one over, so it detaches at the end of the block and the count stays
        // at 1.
        Subscription temporary = e.Subscribe([&] { ++calls; });
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
}

// What each listener does while the event is being raised.
struct ReentrantCase {
    const char* name;
    int actor;   // Listener that acts.
    int target;  // Listener it unsubscribes (-1: it subscribes a new one instead).
    // Listener indices in the order they were called; 9 stands for the listener added during a
    // raise.
    std::vector<int> firstRaise;
    std::vector<int> secondRaise;
};

class EventReentrancy : public ::testing::TestWithParam<ReentrantCase> {};

// A raise works from the listeners present when it began: one unsubscribed before its turn is
// skipped, and one added meanwhile waits for the next raise.
TEST_P(EventReentrancy, SnapshotRulesHold) {
    const ReentrantCase& c = GetParam();
    Event<> e;
    std::vector<int> calls;
    // Sized up front, since the listeners reach into this vector by index while the event is being
    // raised.
    std::vector<Subscription> subs(3);
    Subscription added;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, because the loop variable is gone by the time the event
        // is raised.
        subs[i] = e.Subscribe([&, i] {
            calls.push_back(i);
            if (i != c.actor) {
                return;
            }
            // The actor acts again in the second raise. Resetting an already detached subscription
            // changes nothing, and the Active check keeps it from subscribing a second newcomer
            // over the first.
            if (c.target >= 0) {
                subs[c.target].Reset();
            } else if (!added.Active()) {
                added = e.Subscribe([&] { calls.push_back(9); });
            }
        });
    }
    e.Raise();
    EXPECT_EQ(calls, c.firstRaise);
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, c.secondRaise);
}

// With actor 0 and target 2, listener 2 loses its turn at once, giving 0, 1 in both raises. With
// actor 2 and target 0, listener 0 has already run, so its absence shows only in the second raise.
INSTANTIATE_TEST_SUITE_P(Cases, EventReentrancy,
                         ::testing::Values(ReentrantCase{"UnsubscribesItself", 1, 1, {0, 1, 2}, {0, 2}},
                                           ReentrantCase{"UnsubscribesALaterOne", 0, 2, {0, 1}, {0, 1}},
                                           ReentrantCase{"UnsubscribesAnEarlierOne", 2, 0, {0, 1, 2}, {1, 2}},
                                           ReentrantCase{
                                               "SubscribesANewOne", 1, -1, {0, 1, 2}, {0, 1, 2, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Event, EventDestroyedBeforeSubscriptionAndDuringRaise) {
    Subscription orphan;
    {
        Event<> e;
        orphan = e.Subscribe([] {});
        EXPECT_TRUE(orphan.Active());
    }
    EXPECT_FALSE(orphan.Active());
    orphan.Reset();  // Safe.

    auto owner = std::make_unique<Event<>>();
    int calls = 0;
    // Destroying the event differs from resetting a single subscription: the second listener still
    // gets its call in the running raise. Both handles then outlive the event, as orphan did
    // above.
    Subscription first = owner->Subscribe([&] {
        ++calls;
        owner.reset();  // The event dies while raising.
    });
    Subscription second = owner->Subscribe([&] { ++calls; });
    owner->Raise();
    EXPECT_EQ(calls, 2);  // The snapshot is still valid.
}

TEST(Event, ClearDetachesScopedAndPermanentListeners) {
    Event<int> e;
    int sum = 0;
    // This listener has no handle here, so Clear is what removes it. Raising 1 adds 1 from it and
    // 10 from the scoped one, hence 11.
    e.AddListener([&](int v) { sum += v; });
    Subscription s = e.Subscribe([&](int v) { sum += 10 * v; });
    e.Raise(1);
    EXPECT_EQ(sum, 11);
    e.Clear();
    EXPECT_FALSE(s.Active());
    e.Raise(1);
    EXPECT_EQ(sum, 11);
    EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST(Event, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    Log::SetConsoleLevel("off");
    // The capture must exist before the raise to see the message, and it does so even with the
    // console level off.
    LogCapture log;
    Event<> e;
    int calls = 0;
    // Subscribed first so that it throws before the counting listener has run; in the other order
    // the count would prove nothing.
    Subscription a = e.Subscribe([] { throw std::runtime_error("listener broke"); });
    Subscription b = e.Subscribe([&] { ++calls; });
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("listener broke"));
}
