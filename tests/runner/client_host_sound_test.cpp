// The client's sounds as expo runs them headless: mixed into the settings' sound file,
// written whole when the client ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/headless/voice_devices.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"
#include "runner/client_host.h"

using namespace Expo::Platform;
using namespace Expo::Runner;

// Plays a looping clip at half volume through a headless client and measures the WAV file that
// comes out. The scene starts the music, the script keeps the client running for two seconds, and
// the end of the inner block destroys the host. After that the file is read back, and its length
// and loudest sample are checked.
TEST(ClientHostSound, TheMusicIsMixedIntoTheSoundFileAtItsVolume) {
    Log::SetConsoleLevel("off");
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("expo-host-sound-" + std::to_string(::getpid()));
    const std::filesystem::path file = data / "sound.wav";
    std::ostringstream out;
    {
        ClientOptions options;
        options.config.dataFolder = data.string();
        options.config.soundOutputFile = file.string();
        options.clock = ClockMode::FastForward;
        options.transcript = &out;
        options.http = std::make_shared<ScriptedHttpTransport>();
        options.firstScene = "Music";
        options.registerScenes = [](const Config&) {
            SceneManager::Register("Music", [](Scene) {
                AudioSource& music = GameObject::Create("Music").AddComponent<AudioSource>();
                auto clip = AudioClip::Create("music", 0);
                clip->file = std::string(EXPO_DATA_DIR) + "/media/music.wav";
                music.clip = clip;
                music.loop = true;
                music.SetVolume(0.5f);
                music.Play();
            });
        };
        ClientHost host(std::move(options));
        ASSERT_TRUE(host.Start().Ok());
        ASSERT_NE(Sound::Output(), nullptr);
        RunResult r = host.RunScript(ParseScript("wait 2s\n"));
        ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    }
    EXPECT_EQ(Sound::Output(), nullptr) << "the host takes its output away when it ends";
    Result<std::vector<std::int16_t>> mix = Wav::ReadVoice(file);
    // The samples are in memory by now, so the folder goes before the assertion that could leave
    // the test early.
    std::filesystem::remove_all(data);
    ASSERT_TRUE(mix) << mix.Error();
    // 72000 samples are one and a half seconds at 48000 a second; two full seconds would be 96000.
    EXPECT_GE(mix->size(), 48000u * 3 / 2) << "about the two seconds the visit took";
    double peak = 0;
    for (std::int16_t s : *mix) {
        // Dividing by 32768 brings the sample into -1 to 1, so -32768 counts as a peak of 1.
        peak = std::max(peak, std::abs(s / 32768.0));
    }
    // The music's peaks are about a third of full scale; heard at half volume.
    EXPECT_GT(peak, 0.05);
    // A third of full scale at half volume is about 0.17. At full volume the peak would be near
    // 0.33 and fail here, and silence fails the lower bound.
    EXPECT_LT(peak, 0.25);
}
