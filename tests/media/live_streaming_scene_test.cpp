/*
 * Runs the live streaming scene in an engine against a loopback server, from the chosen link to
 * the return to the menu. A test selects a link in the holder, enters the scene and advances past
 * the first half second, after which the scene has either started the player or shown a popup.
 * Leaving, by the back button or a popup's OK, must stop the video, restore the music and load the
 * menu scene. The music volume and the active scene are the signs the tests read for this.
 */
#include "scenes/LiveStreamingScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "app/PopupScript.h"
#include "app/UniversalAudioManager.h"
#include "media/VideoLinkHolder.h"
#include "media/loopback_http.h"
#include "media/pump.h"
#include "platform/files.h"
#include "platform/media.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace {

using namespace Expo::Platform;
using MediaTest::PumpUntil;
using Zelvo::Project::Scripts::Core::PopupScript;
using Zelvo::Project::Scripts::Core::UniversalAudioManager;
using Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;

// Member order matters. The services are built from device and settings, which therefore come
// first, and the engine is declared after the server, so it is destroyed while the server is still
// there.
class LiveStreamingTest : public ::testing::Test {
protected:
    LiveStreamingTest() : services(device, settings) {
        // The process id in the folder name keeps test processes running side by side from sharing
        // stored files.
        EXPECT_TRUE(Files::SetDataFolder(std::filesystem::path(::testing::TempDir()) /
                                         ("live_streaming_" + std::to_string(::getpid())))
                        .Ok());
        // Makes the connectivity check independent of the machine's real network; a test switches
        // it off to simulate a loss.
        device.ForceReachability(true);
        // Static, so an action left by one test would still be set in the next. It is cleared
        // again in the destructor.
        PopupScript::s_okButtonAction = nullptr;
        // A page without any media in it. The tests still expect the player to report playing for
        // it, so this route covers playback state and the recorded clip covers pictures.
        server.Add("/live", {200, "text/html", "<html>live channel</html>", false});
        std::ifstream recorded(MediaTest::Fixture("clip_58f_2997_noaudio.mp4"), std::ios::binary);
        server.Add("/recorded.mp4",
                   {200, "video/mp4", {std::istreambuf_iterator<char>(recorded), {}}, false});
        server.Start();

        // What the first scenes leave behind: the link holder and the music.
        holder = &GameObject::Create("VideoLinkHolder").AddComponent<VideoLinkHolder>();
        GameObject& music = GameObject::Create("Music");
        AudioSource& source = music.AddComponent<AudioSource>();
        music.AddComponent<UniversalAudioManager>().audioSource = &source;
        engine.RunFrame(0.02);

        Expo::Scenes::RegisterLiveStreamingScene();
        // The scene returns to this name, so something must be registered under it; the tests only
        // look at the active scene's name.
        SceneManager::Register("Menu Scene", [](Scene) { GameObject::Create("MenuMarker"); });
    }
    ~LiveStreamingTest() override { PopupScript::s_okButtonAction = nullptr; }

    // Call it after the link is selected. A failed ASSERT_TRUE leaves only this function, and the
    // calling test goes on.
    void Enter() {
        SceneManager::LoadSceneAsync("LiveStreamingScene");
        ASSERT_TRUE(engine.RunUntil(
            [] { return SceneManager::GetActiveScene().name() == "LiveStreamingScene"; }, 10));
        engine.RunFrame(1.0 / 60);  // The scene's components start.
    }
    bool InMenu() {
        return engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "Menu Scene"; }, 600);
    }
    float Music() const { return UniversalAudioManager::Instance()->audioSource->volume(); }
    // Gives a marker text when the object or its Text is missing, so a failed comparison prints it
    // instead of following a null pointer.
    std::string Shown(const char* name) const {
        GameObject* go = UI::FindUIObject(name);
        UI::Text* text = go != nullptr ? go->GetComponent<UI::Text>() : nullptr;
        return text != nullptr ? text->text() : "<none>";
    }
    StreamingMediaPlayer& Player() const { return *FindObjectOfType<StreamingMediaPlayer>(); }
    // Searches inactive objects too, so the loader can still be found and asked after it has been
    // hidden. Throws when there is none, since a reference cannot be empty.
    UI::UIView& Loader() const {
        for (UI::UIView* view : FindObjectsOfType<UI::UIView>(/*includeInactive=*/true)) {
            if (view->name() == "VideoLoader") {
                return *view;
            }
        }
        throw std::runtime_error("no VideoLoader");
    }
    // False when no popup is open; otherwise the result of clicking its first button.
    bool TapOk() {
        UI::UIPopup* popup = PopupScript::s_popup.get();
        return popup != nullptr && popup->GetButton(0)->Click();
    }

    Device device;
    SettingsStore settings{"live_streaming_test.json"};
    Services::Scoped services;
    MediaTest::LoopbackHttp server;
    Engine engine;
    VideoLinkHolder* holder = nullptr;
};

TEST_F(LiveStreamingTest, NoLinkShowsNoVideoFoundAndOkGoesBackToTheMenu) {
    holder->selectedWebinarLink.clear();
    holder->SetSelectedWebinarLink();
    Enter();
    EXPECT_FLOAT_EQ(Music(), 0.0f) << "the music goes quiet for the video";
    // The two steps of 0.3 s lie on either side of the half second mark: no popup at 0.3 s, the
    // popup at 0.6 s.
    engine.Advance(0.3);
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr) << "the link is read half a second in";
    engine.Advance(0.3);
    UI::UIPopup* popup = PopupScript::s_popup.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "");
    EXPECT_EQ(popup->message(), "No Video Found. Please try again later.");
    EXPECT_EQ(Shown("EventText"), "Webinar");
    EXPECT_FALSE(Player().IsOpening());

    engine.Advance(0.5);
    ASSERT_TRUE(TapOk());
    ASSERT_TRUE(InMenu());
    EXPECT_FLOAT_EQ(Music(), 1.0f);
}

TEST_F(LiveStreamingTest, ALinkPlaysBehindTheLoaderUntilItsFirstFrames) {
    holder->selectedConcertLink = server.Url("/live");
    holder->SetSelectedConcertLink();
    Enter();
    engine.Advance(0.6);
    EXPECT_EQ(Shown("EventText"), "Concert");
    EXPECT_FALSE(Loader().isHidden());
    EXPECT_EQ(Player().path(), server.Url("/live"));
    ASSERT_TRUE(PumpUntil(engine, [&] { return Player().IsPlaying(); }));
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(Loader().isHidden()) << "hidden at once, without its animation";
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);

    // The player and the music are checked straight after the click, before any further frame, so
    // both must change in the click itself and not with the scene change.
    UI::FindUIObject("BackButton")->GetComponent<UI::Button>()->Click();
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_FLOAT_EQ(Music(), 1.0f);
    ASSERT_TRUE(InMenu());
}

TEST_F(LiveStreamingTest, ARecordedVideoShowsItsPicturesOnTheScreen) {
    holder->selectedSpecialEventLink = server.Url("/recorded.mp4");
    holder->SetSelectedSpecialEventLink();
    Enter();
    engine.Advance(0.6);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Loader().isHidden(); }));
    auto* screen = UI::FindUIObject("VideoScreen")->GetComponent<UI::RawImage>();
    ASSERT_NE(screen->texture, nullptr);
    EXPECT_EQ(screen->texture, Player().texture());
    auto* picture = dynamic_cast<Texture2D*>(screen->texture.get());
    ASSERT_NE(picture, nullptr);
    // Pixel (16, 12) is in the middle of the 32 by 24 picture. The loader can be hidden before a
    // picture has been decoded, hence the second wait.
    ASSERT_TRUE(PumpUntil(engine, [&] { return picture->GetPixel(16, 12).a == 1.f; }))
        << "a decoded picture, not the transparent texture it starts as";
}

TEST_F(LiveStreamingTest, LosingConnectivityStopsTheStreamAndReturnsASecondAfterOk) {
    holder->selectedSpecialEventLink = server.Url("/live");
    holder->SetSelectedSpecialEventLink();
    Enter();
    engine.Advance(0.6);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Player().IsPlaying(); }));

    device.ForceReachability(false);
    // Gives the scene a little over a second to notice the lost connection and open its popup.
    engine.Advance(1.1);
    UI::UIPopup* popup = PopupScript::s_popup.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "No Internet");
    engine.Advance(0.5);
    ASSERT_TRUE(TapOk());
    EXPECT_FALSE(Player().IsPlaying()) << "stopped at once";
    // At 0.9 s after OK the scene must still be active; the return is then waited for in InMenu.
    engine.Advance(0.9);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "LiveStreamingScene");
    ASSERT_TRUE(InMenu());
    EXPECT_FLOAT_EQ(Music(), 1.0f);
}

}  // namespace
