/*
 * Drives the connectivity checker through a device whose reachability is forced, and records its
 * events in order in a log. Continuous checkers poll once a second, others check when called.
 * Being unreachable is reported at every check, being reachable just on the change from
 * unreachable. That change is judged by a status shared between checkers, which a starting checker
 * resets to unavailable.
 */
#include "app/InternetChecker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/services.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::InternetChecker;
using Zelvo::Project::Scripts::Core::InternetStatus;

class InternetCheckerTest : public TestSupport::ScriptedEngineFixture {
protected:
    // Unreachable from the start, so a test has to switch the connection on before "available" can
    // be raised.
    InternetCheckerTest() : ScriptedEngineFixture("internet_checker_test.json", Config{}) {
        device.ForceReachability(false);
    }

    // The polling flag and the handlers are set before the first frame, so they are in place when
    // the checker starts and no early event is missed.
    InternetChecker& NewChecker(bool continuous) {
        GameObject& go = GameObject::Create("checker");
        InternetChecker& c = go.AddComponent<InternetChecker>();
        c.checkContinuously = continuous;
        // The log entry includes the status as the handler sees it. "up(from down)" therefore also
        // pins the order inside the checker: raise the event first, then update the status.
        subs.push_back(c.internetAvailable.Subscribe([this] {
            // The status still reads as before while "available" is raised.
            log.push_back(InternetChecker::InternetStatus == InternetStatus::InternetUnavailable
                              ? "up(from down)"
                              : "up(from up)");
        }));
        subs.push_back(c.internetUnavailable.Subscribe([this] { log.push_back("down"); }));
        return c;
    }

    std::vector<std::string> log;
    // Keeps the subscriptions for as long as the fixture lives, next to the log their handlers
    // write to.
    std::vector<Subscription> subs;
};

TEST_F(InternetCheckerTest, PollsEverySecondAndReportsOnlyChangesToReachable) {
    NewChecker(true);
    engine.RunFrame(0.005);  // Start; the first check is due 0.01 s later.
    EXPECT_TRUE(log.empty());
    engine.RunFrame(0.01);
    EXPECT_EQ(log, std::vector<std::string>{"down"});

    // Two seconds hold two more checks, which makes three entries together with the first one.
    engine.Advance(2.0);  // Unreachable: reported on every check.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "down", "down"}));

    log.clear();
    device.ForceReachability(true);
    // Three checks fall into this time, but after the first the status reads available, so the
    // other two add nothing.
    engine.Advance(3.0);  // Reachable: reported once.
    EXPECT_EQ(log, std::vector<std::string>{"up(from down)"});
    EXPECT_EQ(InternetChecker::InternetStatus, InternetStatus::InternetAvailable);

    log.clear();
    device.ForceReachability(false);
    // One second for each state gives one check each. It shows that a loss makes the next
    // "available" count as a change again.
    engine.Advance(1.0);
    device.ForceReachability(true);
    engine.Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up(from down)"}));
}

TEST_F(InternetCheckerTest, OnlyContinuousCheckersPollButEveryStartResetsTheSharedStatus) {
    InternetChecker& manual = NewChecker(false);
    device.ForceReachability(true);
    // The connection is back, yet without polling nobody notices: no event comes and the shared
    // status stays unavailable.
    engine.Advance(3.0);
    EXPECT_TRUE(log.empty());

    manual.CheckInternetReachAbility();
    // The second call finds the status already available and stays silent, which is why the log
    // holds one entry.
    manual.CheckInternetReachAbility();
    EXPECT_EQ(log, std::vector<std::string>{"up(from down)"});
    EXPECT_EQ(InternetChecker::InternetStatus, InternetStatus::InternetAvailable);

    // A checker starting elsewhere (the next scene) resets the status, so "available" comes again.
    log.clear();
    NewChecker(false);
    // The frame lets the new checker start. Its reset ignores that the device is reachable, so the
    // next check by the first checker sees a change again.
    engine.RunFrame(0.02);
    EXPECT_EQ(InternetChecker::InternetStatus, InternetStatus::InternetUnavailable);
    manual.CheckInternetReachAbility();
    EXPECT_EQ(log, std::vector<std::string>{"up(from down)"});
}

// Reads the device directly: the answer follows the switch at once, with no frame in between, and
// neither event is raised.
TEST_F(InternetCheckerTest, InternetAvailableAsksThePlatformNow) {
    InternetChecker& c = NewChecker(false);
    device.ForceReachability(true);
    EXPECT_TRUE(c.InternetAvailable());
    device.ForceReachability(false);
    EXPECT_FALSE(c.InternetAvailable());
    EXPECT_TRUE(log.empty());
}

}  // namespace
