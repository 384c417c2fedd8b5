// The lobby end to end: the real HTTP, chat and push clients against the stand-in
// exhibition backend, chat backend and push relay on loopback, with the fast-forward
// clock. A visitor signs in with the code from the backend's dev outbox, plays into
// the lobby, sees the schedule, searches the directory, ticks two seminars, sends
// them, sees them locked after the read-back and receives a reminder push.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "e2e/journey_support.h"
#include "lobby/SearchInstantiation.h"
#include "lobby/SignUpForSeminarManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "push/exhibition_reminders.h"
#include "push/push_relay.h"
#include "push/reminder_pusher.h"

namespace {

using namespace Expo::Platform;
namespace PushRelayNs = Expo::Services::Push;
using Zelvo::Project::Scripts::Core::AppManager;
using Zelvo::Project::Scripts::Menu_Scene::SearchInstantiation;

const std::string kEmail = "visitor@expo.example.com";  // a demo visitor of the seed

class LobbyJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.2");
        ASSERT_NE(relay.Start(), 0);
        // Every seminar of the sample schedule is within the lead time, so a reminder is due at once.
        PushRelayNs::ReminderPusherOptions pushOptions;
        pushOptions.leadSeconds = 30 * 24 * 3600;
        pushOptions.interval = std::chrono::milliseconds(100);
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        pusher = std::make_unique<PushRelayNs::ReminderPusher>(
            relay, PushRelayNs::MakeExhibitionReminderSource(users, peerSettings, now), pushOptions);
        pusher->Start();
        config = ClientConfig("1.2");
        config.pushRelayUrl = relay.SocketUrl();  // the client subscribes to the relay for its pushes
    }

    // A few seconds of the app's own time, so that animations and delayed calls settle.
    void Settle(double seconds = 1.0) {
        const double until = Time::time() + seconds;
        client->engine().RunUntil([&] { return Time::time() >= until; }, 100000);
    }
    static std::size_t Children(const std::string& name) {
        GameObject* o = UI::FindUIObject(name);
        std::size_t n = 0;
        for (std::size_t i = 0; o != nullptr && i < o->childCount(); ++i) {
            n += o->GetChild(i)->IsDestroyPending() ? 0 : 1;
        }
        return n;
    }

    void TearDown() override {
        client.reset();  // the app's push socket closes before the relay goes
        pusher.reset();
        relay.Stop();
    }

    PushRelayNs::PushRelay relay{PushRelayNs::PushRelayOptions{}};
    std::unique_ptr<PushRelayNs::ReminderPusher> pusher;
};

TEST_F(LobbyJourney, ScheduleDirectoryRemindersAndAReminderPush) {
    LogCapture log;
    Launch();
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene" && Visible("SignInPanel"); }));
    // The device has its push token before the visitor signs in.
    ASSERT_TRUE(RunUntil([] { return AppManager::Instance() && !AppManager::Instance()->fcmToken.empty(); }));
    const std::string pushToken = AppManager::Instance()->fcmToken;

    ASSERT_TRUE(TapToggle("EmailToggle"));
    ASSERT_TRUE(Type("EmailInput", kEmail));
    ASSERT_TRUE(Tap("SignInButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("OtpPanel"); }));
    const std::string code = LastCode(kEmail);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(Type("OtpInput", code));
    ASSERT_TRUE(Tap("SubmitOtpButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Character Customization Scene"; }));
    ASSERT_TRUE(RunUntil(AvatarPartsNamed));
    ASSERT_TRUE(Tap("PlayButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Menu Scene"; }));

    // The schedule: the webinar days are there, and the countdowns run.
    ASSERT_TRUE(RunUntil([] { return !UI::FindUIElement<UI::Text>("WebinarCountdown")->text().empty(); }));
    EXPECT_NE(UI::FindUIElement<UI::Text>("WebinarCountdown")->text().find("Next Webinar in <color=green>"),
              std::string::npos);
    ASSERT_TRUE(Tap("SpecialEventsButton"));
    ASSERT_TRUE(RunUntil([] { return Children("SpecialEventList") > 0; }));
    ASSERT_TRUE(Tap("SpecialEventsPanelCloseButton"));
    Settle();

    // The directory: every exhibitor, then a typed prefix.
    ASSERT_TRUE(Tap("DirectoryButton"));
    SearchInstantiation* search = FindObjectOfType<SearchInstantiation>(true);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !search->exibitorList.empty(); }));
    const std::string first = search->exibitorList.front();
    const std::string prefix = first.substr(0, 3);
    ASSERT_TRUE(Type("SearchField", prefix));
    std::size_t shown = 0;
    for (std::uint32_t i = 0; i < search->exibitorList.size(); ++i) {
        const bool matches = ToLowerUtf8(search->exibitorList[i]).rfind(ToLowerUtf8(prefix), 0) == 0;
        EXPECT_EQ(search->IsShown(i), matches) << search->exibitorList[i];
        shown += matches ? 1 : 0;
    }
    EXPECT_GE(shown, 1u);
    EXPECT_LT(shown, search->exibitorList.size()) << "the prefix should narrow the sample directory";
    ASSERT_TRUE(Tap("DirectoryPanelCloseButton"));
    Settle();

    // Two seminars of one hall: tick, send, read back locked.
    ASSERT_TRUE(Tap("WebinarsButton"));
    ASSERT_TRUE(RunUntil([] { return Children("WebinarDayList") > 0; }));
    Settle();
    auto* reminders = FindObjectOfType<Zelvo::Project::Scripts::SignUpForSeminarManager>(true);
    ASSERT_NE(reminders, nullptr);
    std::vector<UI::Toggle*> seminars;
    for (UI::Toggle* hall : FindObjectsOfType<UI::Toggle>()) {
        if (hall->gameObject().parent() == nullptr || hall->gameObject().parent()->name() != "Halls") {
            continue;
        }
        ASSERT_TRUE(hall->Tap());
        Settle(0.2);
        seminars.clear();
        GameObject* list = UI::FindUIObject("SeminarList");
        for (std::size_t i = 0; list != nullptr && i < list->childCount(); ++i) {
            if (!list->GetChild(i)->IsDestroyPending()) {
                seminars.push_back(list->GetChild(i)->GetComponent<UI::Toggle>());
            }
        }
        if (seminars.size() >= 2) {
            break;
        }
    }
    ASSERT_GE(seminars.size(), 2u) << "no hall of the sample schedule holds two seminars";
    const std::string firstName = seminars[0]->gameObject().name();
    const std::string secondName = seminars[1]->gameObject().name();
    ASSERT_TRUE(seminars[0]->Tap());
    ASSERT_TRUE(seminars[1]->Tap());
    ASSERT_EQ(reminders->wishListForSignUp.events.size(), 2u);
    ASSERT_TRUE(Tap("RemindMeButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("ReminderPopup"); }));
    ASSERT_TRUE(RunUntil([&] {
        auto* a = UI::FindUIElement<UI::Toggle>("SeminarList/" + firstName);
        auto* b = UI::FindUIElement<UI::Toggle>("SeminarList/" + secondName);
        return a && b && !a->interactable && !b->interactable && a->isOn() && b->isOn();
    }));
    ASSERT_TRUE(Tap("ReminderPopupOkButton"));

    // The backend pushes a reminder for each; the lobby lists them.
    ASSERT_TRUE(RunUntil([] { return AppManager::Instance()->notificationList.size() >= 2; }));
    Settle(0.5);
    ASSERT_TRUE(Tap("RemindersButton"));
    Settle();
    std::vector<std::string> texts;
    for (auto* t : UI::FindUIElements<UI::Text>("ReminderList/ReminderItem/Message")) {
        texts.push_back(t->text());
    }
    ASSERT_GE(texts.size(), 2u) << UI::DumpVisibleUI();
    for (const std::string& t : texts) {
        EXPECT_EQ(t.rfind("Reminder: ", 0), 0u) << t;
        EXPECT_NE(t.find(" starts in "), std::string::npos) << t;
    }
    EXPECT_FALSE(log.Contains(pushToken)) << "the push token never reaches the log";
}

}  // namespace
