// The splash goes on to the version check 14 s after it starts, whatever its clip.
#include <gtest/gtest.h>

#include <string>

#include "app/AppManager.h"
#include "app/SplashManager.h"
#include "app_fixture.h"
#include "media/CustomVideoController.h"
#include "scenes/AppVersionCheckScene.h"
#include "scenes/StartScenes.h"

namespace {

using namespace Expo::Platform;

// One clip to start the splash with, and the name under which the case appears in the test list.
struct ClipCase {
    // Becomes part of the test name, so it must be unique in the table and hold nothing but
    // characters that gtest accepts there.
    std::string name;
    std::string path;
};

class SplashTest : public AppTest::Fixture, public testing::WithParamInterface<ClipCase> {};

TEST_P(SplashTest, SwitchesAtFourteenSecondsWhateverTheClip) {
    // The clip path is handed over at registration, so this must come before the load below, or
    // the splash would not be built with the clip of this case.
    Expo::Scenes::RegisterStartScenes(AppTest::TestConfig(), GetParam().path);
    SceneManager::Register(Expo::Scenes::kAppVersionCheckScene,
                           [](Scene) {});  // the gate is tested elsewhere
    SceneManager::LoadSceneAsync(Expo::Scenes::kSplashScene);
    RunUntil([] { return SceneManager::GetActiveScene().name() == Expo::Scenes::kSplashScene; });
    // Taken once the splash is the active scene, so the time spent loading it does not count
    // towards the 14 s.
    const double start = Time::time();
    auto* video = FindObjectOfType<Zelvo::Project::Scripts::Splash::CustomVideoController>();
    ASSERT_NE(video, nullptr);
    Frames(1);  // the splash has started: its clip is being prepared
    ASSERT_TRUE(video->videoPlayer);
    EXPECT_EQ(video->videoPlayer->clip().path, GetParam().path);

    // The two checks bracket the switch: at 13.9 s the splash must still be active, and the
    // version check must have taken over before 14.2 s. The 0.2 s after the nominal 14 s leaves
    // room for frame steps and for the asynchronous load.
    RunUntil([&] { return Time::time() >= start + 13.9; });
    EXPECT_EQ(SceneManager::GetActiveScene().name(), Expo::Scenes::kSplashScene);
    RunUntil([] { return SceneManager::GetActiveScene().name() == Expo::Scenes::kAppVersionCheckScene; });
    EXPECT_LT(Time::time(), start + 14.2);
    // The first scene's holders stay for the rest of the run.
    ASSERT_TRUE(Zelvo::Project::Scripts::Core::AppManager::Instance());
    EXPECT_EQ(Zelvo::Project::Scripts::Core::AppManager::Instance()->gameVersion, "test-1");
    EXPECT_EQ(Zelvo::Project::Scripts::Core::AppManager::Instance()->maxCCU, 12);
}

// Besides the default clip, the table holds one that outlasts the splash, a file that is no video
// and a path that does not exist. None of them may delay or hasten the switch, so playback and its
// failures must not drive the timing.
INSTANTIATE_TEST_SUITE_P(Clips, SplashTest,
                         testing::Values(ClipCase{"Intro", Expo::Scenes::DefaultIntroClip()},
                                         ClipCase{"LongerThanTheSplash", std::string(EXPO_TEST_FIXTURES) +
                                                                             "/media/clip_20s_1fps.mp4"},
                                         ClipCase{"NotAVideo",
                                                  std::string(EXPO_TEST_FIXTURES) + "/media/not_a_video.mp4"},
                                         ClipCase{"Missing", "/nonexistent/intro.mp4"}),
                         [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

}  // namespace
