/*
 * Runs the music manager on a real engine and a settings store backed by a file, and checks which
 * volume it applies and which it keeps. The store holds the choice of the user under "Volume"; the
 * manager applies it when it starts, and SetMusicSettings changes both. SetMusicVolume changes the
 * playing volume alone and stays within the stored choice. A single instance serves the whole run
 * and outlives scene loads.
 */
#include "app/UniversalAudioManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/files.h"
#include "platform/services.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::UniversalAudioManager;

class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() {
        // The process id and the test name keep tests that run at the same time out of each
        // other's settings file.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("audio_manager_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A "Volume" left by an earlier run would otherwise defeat the test of the default.
        std::filesystem::remove_all(folder);
        EXPECT_TRUE(Files::SetDataFolder(folder).Ok());
        // Created after the data folder is set, because the store reads its file from there.
        settings = std::make_unique<SettingsStore>();
        Services::InstallDevice(&device);
        Services::InstallSettings(settings.get());
    }
    ~AudioManagerTest() override {
        // Both services are taken out before the store is freed, so no installed pointer is left
        // to a dead object. The engine is a member and is destroyed after this body, when neither
        // service is installed.
        Services::InstallSettings(nullptr);
        Services::InstallDevice(nullptr);
        settings.reset();
        std::filesystem::remove_all(folder);
    }

    // The source is assigned before a frame runs, so the manager has it when it starts. Tests run
    // one frame before they read the volume.
    UniversalAudioManager& NewManager() {
        GameObject& go = GameObject::Create("Music");
        AudioSource& source = go.AddComponent<AudioSource>();
        UniversalAudioManager& m = go.AddComponent<UniversalAudioManager>();
        m.audioSource = &source;
        return m;
    }
    float Volume() { return UniversalAudioManager::Instance()->audioSource->volume(); }

    std::filesystem::path folder;
    Device device;
    std::unique_ptr<SettingsStore> settings;
    Engine engine;
};

TEST_F(AudioManagerTest, StartsAtFullVolumeAndStoresIt) {
    NewManager();
    engine.RunFrame(0.02);
    EXPECT_FLOAT_EQ(Volume(), 1.0f);
    EXPECT_TRUE(settings->HasKey("Volume"));
    EXPECT_FLOAT_EQ(settings->GetFloat("Volume"), 1.0f);
}

TEST_F(AudioManagerTest, TheStoredChoiceSurvivesARestart) {
    NewManager();
    engine.RunFrame(0.02);
    UniversalAudioManager::Instance()->SetMusicSettings(0.0f);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);

    // A new run: a fresh store read from the file, a fresh engine and manager.
    settings = std::make_unique<SettingsStore>();
    // The assignment above has destroyed the first store, so the installed pointer must be
    // replaced before anything reads a setting.
    Services::InstallSettings(settings.get());
    Engine next;
    NewManager();
    next.RunFrame(0.02);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
}

TEST_F(AudioManagerTest, TemporaryChangesCannotUnmuteAndAreNotStored) {
    // Written before the manager exists, so that it starts with the music muted by the user.
    settings->SetFloat("Volume", 0.0f);
    NewManager();
    engine.RunFrame(0.02);
    UniversalAudioManager& m = *UniversalAudioManager::Instance();
    m.SetMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(Volume(), 0.0f) << "the user muted the music";
    m.SetMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);

    // With 1 stored, the temporary 0 mutes and the stored value stays 1. That is why the later
    // request for 1 is heard, whereas the same call had no effect while 0 was stored.
    m.SetMusicSettings(1.0f);
    m.SetMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(Volume(), 0.0f) << "muting always works";
    EXPECT_FLOAT_EQ(settings->GetFloat("Volume"), 1.0f) << "not stored";
    m.SetMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(Volume(), 1.0f);
}

TEST_F(AudioManagerTest, OneManagerForTheWholeRun) {
    SceneManager::Register("A", [](Scene) {});
    UniversalAudioManager& first = NewManager();
    engine.RunFrame(0.02);
    // The Ref turns empty when its object is destroyed, which a plain reference could not show.
    Ref<GameObject> duplicate(GameObject::Create("Music 2"));
    duplicate->AddComponent<UniversalAudioManager>();
    engine.RunFrame(0.02);
    EXPECT_FALSE(duplicate) << "a later manager removes its own object";
    EXPECT_EQ(UniversalAudioManager::Instance(), &first);

    SceneManager::LoadSceneAsync("A");
    // The pointer comparison after the load proves that the first manager itself survived, not
    // that a new one took its place.
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "A"; }, 10));
    EXPECT_EQ(UniversalAudioManager::Instance(), &first);
}

}  // namespace
