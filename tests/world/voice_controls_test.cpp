// The world's voice controls on the real world scene: the transmit toggle bound to the
// local avatar's recorder across zone changes, the mute of the master volume, and when
// the controls are shown.
#include <gtest/gtest.h>

#include "chat/VoiceGUIManager.h"
#include "platform/voice.h"
#include "platform/world3d/audio.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;

class VoiceControls : public Fixture {
protected:
    void SetUp() override {
        SceneManager::Register("Menu Scene", [](Scene) { GameObject::Create("Lobby"); });
        AudioListener::SetVolume(1);
    }
    void TearDown() override { AudioListener::SetVolume(1); }

    void Enter(const std::string& zone) {
        CreateHolders();
        OpenWorld(zone);
        RunUntil([&] { return Entered(); }, 1500);
        Frames(2);
    }
    void ChangeZone(const std::string& zone) {
        Hub()->multiplayerSceneHandler->LoadZone(zone, true);
        Frames(2);
        EXPECT_FALSE(Hub()->voiceCanvas->activeSelf()) << "the controls are hidden while the zone changes";
        RunUntil([&] { return Entered() && service->InRoom(); }, 1500);
        Frames(2);
    }
    static UI::Toggle& Control(const char* name) {
        auto* toggle = UI::FindUIElement<UI::Toggle>(name);
        EXPECT_NE(toggle, nullptr) << name;
        return *toggle;
    }
    // The recorder of the avatar standing in the zone now.
    static Recorder* PlayerRecorder() {
        GameObject* player = Hub()->player.get();
        VoiceView* view = player != nullptr ? player->GetComponent<VoiceView>() : nullptr;
        return view != nullptr ? view->RecorderInUse() : nullptr;
    }
    static ::Voice::VoiceGUIManager& Manager() {
        return *Hub()->voiceCanvas->GetComponent<::Voice::VoiceGUIManager>();
    }
};

TEST_F(VoiceControls, TheTransmitToggleDrivesTheAvatarsRecorderAndStillDoesAfterAZoneChange) {
    Enter("Exterior Scene");
    ASSERT_TRUE(service->InRoom());
    EXPECT_TRUE(Hub()->voiceCanvas->activeInHierarchy()) << "shown once in a room";
    Recorder* first = PlayerRecorder();
    ASSERT_NE(first, nullptr);
    UI::Toggle& transmit = Control("TransmitToggle");
    EXPECT_FALSE(transmit.isOn());
    EXPECT_FALSE(first->TransmitEnabled()) << "nobody is heard before switching on";
    EXPECT_EQ(Manager().recorder.get(), first);

    ASSERT_TRUE(transmit.Tap());
    EXPECT_TRUE(first->TransmitEnabled());
    ASSERT_TRUE(transmit.Tap());
    EXPECT_FALSE(first->TransmitEnabled());
    ASSERT_TRUE(transmit.Tap());

    // The first avatar goes with its room; the new one's recorder takes over, switched on
    // as the toggle still shows.
    const Ref<GameObject> firstAvatar = Hub()->player.get();
    ChangeZone("Exhibitor_Hall_01");
    EXPECT_TRUE(firstAvatar == nullptr) << "the first zone's avatar is gone";
    Recorder* second = PlayerRecorder();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Manager().recorder.get(), second);
    EXPECT_TRUE(transmit.isOn());
    EXPECT_TRUE(second->TransmitEnabled());
    ASSERT_TRUE(transmit.Tap());
    EXPECT_FALSE(second->TransmitEnabled());
}

TEST_F(VoiceControls, AloneInAZoneTheToggleOnlyChangesItself) {
    Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler::m_connectToNetwork = false;
    CreateHolders();
    Zelvo::Project::Scripts::Core::AppManager::Instance()->maxCCU = 0;  // the zone is full: alone
    MP::initialAdditiveScene = "Exterior Scene";
    Expo::Scenes::RegisterMultiplayerBaseScene(TestConfig());
    ASSERT_TRUE(SceneManager::LoadSceneAsync(Expo::Scenes::kMultiplayerBaseScene));
    RunUntil([&] { return Entered(); }, 1500);
    EXPECT_FALSE(service->InRoom());
    EXPECT_FALSE(Hub()->voiceCanvas->activeSelf()) << "no voice controls outside a room";
    ::Voice::VoiceGUIManager* manager = Hub()->voiceCanvas->GetComponent<::Voice::VoiceGUIManager>();
    ASSERT_NE(manager, nullptr);
    manager->TransmitVoiceButton(true);
    EXPECT_EQ(manager->recorder.get(), nullptr);
    ASSERT_NE(manager->_toggleTransmit.get(), nullptr);
    EXPECT_TRUE(manager->_toggleTransmit->isOn());
}

TEST_F(VoiceControls, MuteSilencesTheAppAndUnmuteRestoresTheVolumeOfThatMomentEvenTwice) {
    Enter("Exterior Scene");
    AudioListener::SetVolume(0.6f);
    UI::Toggle& mute = Control("MuteToggle");
    ASSERT_TRUE(mute.Tap());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
    ASSERT_TRUE(mute.Tap());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.6f);
    // Known fault: a second unmute restored the cleared saved volume, 0.
    Manager().MuteVoiceButton(false);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.6f);
    // Muted again at another volume: unmuting gives back that one.
    AudioListener::SetVolume(0.3f);
    ASSERT_TRUE(mute.Tap());
    Manager().MuteVoiceButton(true);  // a second mute keeps the saved volume
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
    ASSERT_TRUE(mute.Tap());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
}

}  // namespace
