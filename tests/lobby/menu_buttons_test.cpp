// The lobby's buttons: the ways into the world and into the live-streaming scene,
// the music switch and the push-reminder list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby_fixture.h"
#include "platform/headless/local_realtime.h"
#include "platform/realtime.h"
#include "world/MultiplayerSceneHandler.h"

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;
using Zelvo::Project::Scripts::Core::AppManager;
using Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler;

// Taps the buttons of the real menu scene and checks what each tap leaves in the process-wide
// state: the target zone and connect flag of MultiplayerSceneHandler, the category slugs of
// ExhibitorInfoHolder, and the link and event name of VideoLinkHolder. SetUp has to create the
// holders, script the replies and register the target scenes before a test calls LoadMenuScene. A
// test then plants known values, taps, reads the state, and runs frames where a scene change or a
// list rebuild has to finish. The target scenes are empty, so only arriving in them is tested.
class MenuButtons : public Fixture {
protected:
    void SetUp() override {
        CreateHolders();
        // Answers whatever the lobby requests, as often as it asks, with a success envelope around
        // an empty data object. The tests here depend on buttons and planted values, not on loaded
        // content.
        http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, Ok("{}")),
                    ScriptedHttpTransport::Times::Always);
        // Stand-ins for the scenes the lobby leads to.
        SceneManager::Register("MultiplayerBaseScene", [](Scene) {});
        SceneManager::Register("LiveStreamingScene", [](Scene) {});
        // Settings are backed by a named store, so a volume saved earlier must not decide how the
        // next menu opens.
        settings.DeleteAll();
        // Ties the local realtime service to the engine's frames. The subscription is a member so
        // that it lasts as long as the test.
        m_realtimeIo = engine.AddIoSource(*realtime);
    }

    // The world is entered through the realtime service's scene loading.
    std::shared_ptr<LocalRealtimeService> realtime = std::make_shared<LocalRealtimeService>();
    // Declared after `realtime` because its initializer uses it. Destruction runs in reverse:
    // first the engine subscription, then the installed service, then this fixture's pointer to
    // it.
    Realtime::ScopedService m_realtime{realtime};
    Subscription m_realtimeIo;
};

// The hall differs from tap to tap, so the test gathers the results of 60 taps in a set. With an
// even, independent choice, the chance that one given hall never comes up is (2/3)^60, about 3 in
// 100 billion.
TEST_F(MenuButtons, TheTourEntersEachOfTheThreeHallsAndNothingElse) {
    LoadMenuScene();
    ExhibitorInfoHolder::Instance()->categorySlug = "bpo";
    std::set<std::string> entered;
    for (int i = 0; i < 60; ++i) {
        // Cleared before each tap so that the checks see this tap's result. A tap that wrote no
        // zone would put an empty string in the set and fail the comparison below.
        MultiplayerSceneHandler::initialAdditiveScene.clear();
        MultiplayerSceneHandler::m_connectToNetwork = false;
        ASSERT_TRUE(Tap("StartTourButton"));
        entered.insert(MultiplayerSceneHandler::initialAdditiveScene);
        EXPECT_TRUE(MultiplayerSceneHandler::m_connectToNetwork);
    }
    // Set equality works both ways: a hall that is never entered fails, and so does a fourth
    // destination.
    EXPECT_EQ(entered,
              (std::set<std::string>{"Exhibitor_Hall_01", "Exhibitor_Hall_02", "Exhibitor_Hall_03"}));
    EXPECT_EQ(ExhibitorInfoHolder::Instance()->categorySlug, "bpo") << "the tour keeps the chosen category";
    RunUntil([&] { return ActiveScene() == "MultiplayerBaseScene"; });
}

TEST_F(MenuButtons, TheExteriorAndTheMemorialZoneOpenTheWorldThere) {
    struct Case {
        std::string button;
        std::string zone;
        std::string category;
    };
    // Both slugs start as "bpo". The exterior button must leave them alone, while the other one
    // must replace both with "tovan-zone".
    const std::vector<Case> cases = {
        {"ExteriorButton", "Exterior Scene", "bpo"},
        {"TovanZoneButton", "Tovan Zone Scene", "tovan-zone"},
    };
    for (const Case& c : cases) {
        // The previous case ended in MultiplayerBaseScene, so the menu has to be loaded again
        // before its buttons can be tapped.
        LoadMenuScene();
        ExhibitorInfoHolder::Instance()->categorySlug = "bpo";
        ExhibitorInfoHolder::Instance()->categorySlugForBaseScene = "bpo";
        ASSERT_TRUE(Tap(c.button)) << c.button;
        EXPECT_EQ(MultiplayerSceneHandler::initialAdditiveScene, c.zone);
        EXPECT_EQ(ExhibitorInfoHolder::Instance()->categorySlug, c.category);
        EXPECT_EQ(ExhibitorInfoHolder::Instance()->categorySlugForBaseScene, c.category);
        RunUntil([&] { return ActiveScene() == "MultiplayerBaseScene"; });
    }
}

TEST_F(MenuButtons, StreamButtonsNeedALinkExceptTheWebinarOne) {
    struct Case {
        std::string panelButton;
        std::string button;
        // A pointer to member, so that each row can name which of the holder's links it plants.
        std::string Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder::*link;
        std::string linkValue;
        bool opensStream;
        std::string eventName;
    };
    using Holder = Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;
    const std::vector<Case> cases = {
        {"SpecialEventsButton", "AttendSpecialEventButton", &Holder::selectedSpecialEventLink, "", false, ""},
        {"SpecialEventsButton", "AttendSpecialEventButton", &Holder::selectedSpecialEventLink, "http://v/rec",
         true, "Special Event"},
        {"ConcertsButton", "ListenConcertButton", &Holder::selectedConcertLink, "", false, ""},
        {"ConcertsButton", "ListenConcertButton", &Holder::selectedConcertLink, "http://v/live", true,
         "Concert"},
        {"WebinarsButton", "JoinWebinarButton", &Holder::selectedWebinarLink, "", true, "Webinar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " with \"" + c.linkValue + "\"");
        LoadMenuScene();
        ASSERT_TRUE(Tap(c.panelButton));
        // The link is planted only after the transport is idle and 20 more frames have run, so
        // that the work of opening the panel does not overwrite it.
        RunUntil([&] { return !http->Busy(); });
        Frames(20);
        Links().*(c.link) = c.linkValue;
        // A marker value. With an empty link, a refused tap that still copied the link would leave
        // "" here instead of "unchanged".
        Links().videoLink = "unchanged";
        ASSERT_TRUE(Tap(c.button));
        if (c.opensStream) {
            RunUntil([&] { return ActiveScene() == "LiveStreamingScene"; });
            EXPECT_EQ(Links().videoLink, c.linkValue);
            EXPECT_EQ(Links().eventName, c.eventName);
        } else {
            // Nothing signals that a scene change did not happen, so 30 frames give a wrong one
            // time to show up.
            Frames(30);
            EXPECT_TRUE(Shown("JoinEventMessage"));
            EXPECT_EQ(ActiveScene(), Expo::Scenes::kMenuScene);
            EXPECT_EQ(Links().videoLink, "unchanged");
        }
    }
}

TEST_F(MenuButtons, RemindersAreListedInArrivalOrderAndANewOneRebuildsTheList) {
    AppManager::Instance()->notificationList = {"Keynote in 15 minutes", "Chips in 15 minutes"};
    LoadMenuScene();
    // Collects the visible reminder texts. Rows of a replaced list can still be found while their
    // destruction is pending, so they are skipped; otherwise old and new rows would be mixed.
    auto texts = [&] {
        std::vector<std::string> out;
        for (auto* t : UI::FindUIElements<UI::Text>("ReminderList/ReminderItem/Message")) {
            if (!t->gameObject().parent()->IsDestroyPending()) {
                out.push_back(t->text());
            }
        }
        return out;
    };
    ASSERT_TRUE(Tap("RemindersButton"));
    Frames(20);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Reminder: Keynote in 15 minutes", "Reminder: Chips in 15 minutes"}));
    // Passes only if no ticker object exists at all, not merely if it is hidden.
    EXPECT_FALSE(Shown("ReminderTicker") || (UI::FindUIObject("ReminderTicker") != nullptr));

    AppManager::Instance()->AddNotification("Cloud in 15 minutes");
    Frames(3);
    // A rebuild that kept the old rows would give five texts here, two old and three new.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Reminder: Keynote in 15 minutes", "Reminder: Chips in 15 minutes",
                                        "Reminder: Cloud in 15 minutes"}));
    EXPECT_NE(UI::FindUIObject("ReminderTicker"), nullptr) << "the ticker shows";
}

TEST_F(MenuButtons, NoReminderMeansAnEmptyList) {
    LoadMenuScene();
    ASSERT_TRUE(Tap("RemindersButton"));
    Frames(20);
    EXPECT_TRUE(UI::FindUIElements<UI::Text>("ReminderList/ReminderItem/Message").empty());
}

TEST_F(MenuButtons, TheMusicSwitchOpensAsTheStoredVolumeSays) {
    struct Case {
        // Empty means that no volume has been stored, which is different from a stored 0.
        std::optional<float> stored;
        bool on;
    };
    // Only a stored 0 turns the music off. A missing value counts as on, and so does a partial
    // volume such as 0.5.
    const std::vector<Case> cases = {{std::nullopt, true}, {0.f, false}, {1.f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        settings.DeleteAll();
        if (c.stored) {
            settings.SetFloat("Volume", *c.stored);
        }
        // Loaded after the setting is written, because the switch takes its position from the
        // stored value when the menu opens.
        LoadMenuScene();
        auto* on = UI::FindUIElement<UI::Toggle>("MusicOnToggle");
        auto* off = UI::FindUIElement<UI::Toggle>("MusicOffToggle");
        ASSERT_TRUE(on && off);
        EXPECT_EQ(on->isOn(), c.on) << (c.stored ? *c.stored : -1.f);
        EXPECT_EQ(off->isOn(), !c.on) << (c.stored ? *c.stored : -1.f);
    }
}

}  // namespace
