// Push registration and the reminders it collects: the token kept for sign-in,
// message bodies in arrival order, the lobby told of each, and nothing secret logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "media/PushMessagingInitialize.h"
#include "platform/engine.h"
#include "platform/headless/scripted_push.h"
#include "platform/log.h"
#include "platform/push.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::AppManager;

// Follows a push from a scripted service through PushMessagingInitialize into AppManager, which
// holds the current token and the list of message bodies. The component registers about a second
// after it starts, so the tests first advance the engine past that point. What the service is
// given before then waits, and engine frames carry it on to the app. The last tests do without
// this fixture: one polls the service by hand, the other runs the component with no service
// installed.
class Push : public TestSupport::ScriptedEngineFixture {
protected:
    Push() : ScriptedEngineFixture("push_test_settings.json", Config{}) {
        GameObject& go = GameObject::Create("AppManager");
        app = &go.AddComponent<AppManager>();
        go.AddComponent<PushMessagingInitialize>();
    }
    std::shared_ptr<ScriptedPushMessaging> service = std::make_shared<ScriptedPushMessaging>();
    // Initialized before the constructor body runs, so the service is already in place when the
    // component is added. It must stay below `service`, whose value it uses.
    Expo::Platform::Push::ScopedService installed{service};
    AppManager* app = nullptr;
};

TEST_F(Push, RegistersASecondAfterStartAndKeepsTheTokenWithoutLoggingIt) {
    LogCapture log;
    service->DeliverToken("secret-push-token-1");
    // 0.9 s is just short of the delay and 1.1 s just past it, which pins registration to about
    // one second. The token delivered above has to wait until then.
    engine.Advance(0.9);
    EXPECT_EQ(service->DependencyChecks(), 0);
    EXPECT_EQ(app->fcmToken, "");
    engine.Advance(0.2);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(service->DependencyChecks(), 1);
    EXPECT_TRUE(service->AnalyticsCollectionEnabled());
    EXPECT_EQ(app->fcmToken, "secret-push-token-1");
    service->DeliverToken("secret-push-token-2");
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(app->fcmToken, "secret-push-token-2") << "a later token replaces the earlier one";
    // The common prefix covers both tokens.
    EXPECT_FALSE(log.Contains("secret-push-token"));
}

TEST_F(Push, MessagesAreListedInArrivalOrderAndEachOneIsAnnounced) {
    int announced = 0;
    std::vector<std::size_t> sizes;
    Subscription s = app->notificationReceived.Subscribe([&] {
        ++announced;
        // The list size at the moment of the announcement shows the order: a call made before the
        // append would record 0, 1, 2.
        sizes.push_back(app->notificationList.size());
    });
    engine.Advance(1.5);
    service->DeliverNotification("backend", "Keynote starts in 15 minutes");
    service->DeliverNotification("backend", "Chips panel starts in 15 minutes");
    // A message without a notification still takes a place in the list, as an empty string, and is
    // announced like the others.
    PushMessage dataOnly;
    dataOnly.From = "backend";
    service->DeliverMessage(dataOnly);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(app->notificationList, (std::vector<std::string>{"Keynote starts in 15 minutes",
                                                               "Chips panel starts in 15 minutes", ""}));
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 3})) << "announced after each append";
}

TEST_F(Push, HandlersOutliveTheComponentAndAreAttachedOnce) {
    engine.Advance(1.5);
    // A second start (the scene loaded again) must not attach the handlers twice.
    GameObject::Create("Again").AddComponent<PushMessagingInitialize>();
    engine.Advance(1.5);
    // Both components ran their check, so the single entry expected at the end comes from
    // attaching the handlers once, not from a second start that never happened.
    EXPECT_EQ(service->DependencyChecks(), 2);
    for (PushMessagingInitialize* p : FindObjectsOfType<PushMessagingInitialize>()) {
        Destroy(p);
    }
    // Destruction is deferred, so a frame has to pass before the message is sent; otherwise the
    // components would still be there to receive it.
    engine.RunFrame(1.0 / 60);
    service->DeliverNotification("backend", "after the scene");
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(app->notificationList, std::vector<std::string>{"after the scene"});
}

TEST_F(Push, UnavailableDependenciesLeaveTheAppWithoutPush) {
    LogCapture log;
    service->SetDependencyStatus(PushDependencyStatus::UnavailableUpdaterequired);
    // Both are queued before the check fails, so the test would notice handlers attached in spite
    // of the bad status.
    service->DeliverToken("never-used");
    service->DeliverNotification("backend", "never shown");
    engine.Advance(1.5);
    EXPECT_EQ(app->fcmToken, "");
    EXPECT_TRUE(app->notificationList.empty());
    EXPECT_TRUE(log.Contains("UnavailableUpdaterequired"));
}

TEST(PushService, KeepsWhatArrivesUntilSomeoneListens) {
    ScriptedPushMessaging service;
    service.DeliverToken("t1");
    service.DeliverToken("t2");
    service.DeliverNotification("a", "one");
    service.DeliverNotification("a", "two");
    // Tokens and messages are kept differently: a new token replaces the waiting one, while
    // messages queue up in order.
    service.Poll();  // nobody listens yet: nothing is lost
    std::vector<std::string> tokens;
    std::vector<std::string> bodies;
    service.TokenReceived.AddListener(
        [&](PushMessaging*, const PushTokenReceivedEventArgs& e) { tokens.push_back(e.Token); });
    service.MessageReceived.AddListener([&](PushMessaging*, const PushMessageReceivedEventArgs& e) {
        bodies.push_back(e.Message.Notification->Body);
    });
    service.Poll();
    EXPECT_EQ(tokens, std::vector<std::string>{"t2"}) << "only the latest token counts";
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
    service.Poll();
    EXPECT_EQ(bodies.size(), 2u) << "each message is raised once";
}

TEST(PushService, WithoutAServiceTheComponentLogsAndCarriesOn) {
    Engine engine;
    // Installs no service at all, which differs from a service that reports its dependencies as
    // unavailable.
    Expo::Platform::Push::ScopedService none{nullptr};
    GameObject& go = GameObject::Create("AppManager");
    AppManager& app = go.AddComponent<AppManager>();
    go.AddComponent<PushMessagingInitialize>();
    // A second component stands for the next scene. Each finds push missing, yet together they may
    // write only one line.
    GameObject::Create("NextScene").AddComponent<PushMessagingInitialize>();
    LogCapture log;
    engine.Advance(1.5);
    EXPECT_EQ(app.fcmToken, "");
    // A set-up without push is normal: one information line, not an error in every scene.
    int lines = 0;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        lines += line.text.find("Push messages are off") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1) << log.Joined();
}

}  // namespace
