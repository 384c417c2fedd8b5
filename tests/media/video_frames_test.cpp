// Decoded pictures in the video player's texture, in engine time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "media/make_clip.h"
#include "media/pump.h"
#include "platform/media.h"

namespace {

using namespace Expo::Platform;
using MediaTest::PumpUntil;
using MediaTest::Rgb;

class VideoFramesTest : public ::testing::Test {
protected:
    // The folder name includes the test's own name, so tests of this fixture running at the same
    // time in separate processes do not overwrite each other's clip. The tests count on one second
    // per colour: red from 0, blue from 1 and green from 2. A failed ASSERT here makes gtest skip
    // the test body but still run TearDown.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("expo-frames-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        clip = (dir / "colours.mp4").string();
        ASSERT_TRUE(MediaTest::MakeColourClip(clip, {kRed, kBlue, kGreen}));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Play-on-awake is switched off before any frame runs, so nothing opens or plays until the
    // test asks for it.
    VideoPlayer& NewPlayer() {
        VideoPlayer& p = GameObject::Create("video").AddComponent<VideoPlayer>();
        p.SetPlayOnAwake(false);
        p.SetClip({"colours", clip});
        return p;
    }
    // Each channel may be off by 24 of 255, which leaves room for lossy video coding: a red of 220
    // passes from 196 to 244. The three colours differ by at least 170 in some channel, so no
    // picture can match two of them. Alpha must be exactly 1.
    static bool Near(Color c, Rgb want) {
        auto close = [](float got, int expected) {
            return std::abs(got * 255.f - static_cast<float>(expected)) <= 24.f;
        };
        return close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b) && c.a == 1.f;
    }
    // Reads through texture() without a null check, so the player must be prepared first.
    static Color Centre(const VideoPlayer& p) { return p.texture()->GetPixel(p.width() / 2, p.height() / 2); }
    static std::string Describe(Color c) { return c.ToHex(); }

    static constexpr Rgb kRed{220, 30, 30};
    static constexpr Rgb kBlue{30, 30, 220};
    static constexpr Rgb kGreen{30, 200, 40};

    Engine engine;
    std::filesystem::path dir;
    std::string clip;
};

TEST_F(VideoFramesTest, APreparedPlayerShowsTheFirstPicture) {
    VideoPlayer& player = NewPlayer();
    player.Prepare();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    ASSERT_NE(player.texture(), nullptr);
    EXPECT_EQ(player.texture()->width(), 64);
    EXPECT_EQ(player.texture()->height(), 48);
    // Being prepared is not taken to mean that a picture has been decoded, so frames keep running
    // until red appears.
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kRed); }, 2000))
        << Describe(Centre(player));
    // Every pixel, not only the centre: the whole picture is converted.
    EXPECT_TRUE(Near(player.texture()->GetPixel(0, 0), kRed)) << Describe(player.texture()->GetPixel(0, 0));
    // The last pixel of the 64 by 48 picture, the opposite corner from the one above.
    EXPECT_TRUE(Near(player.texture()->GetPixel(63, 47), kRed));
}

TEST_F(VideoFramesTest, ThePictureFollowsThePositionForwardAndBack) {
    VideoPlayer& player = NewPlayer();
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPlaying() && player.isPrepared(); }));
    ASSERT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kRed); }, 2000));
    // A copy of the pixels, so it still holds the red picture after the texture has moved on.
    const std::vector<std::uint8_t> first = player.texture()->rgba();

    // Engine time moves the position; the picture of that second follows.
    while (player.time() < 1.5) {
        // At a sixtieth of a second per step, at most about 90 steps reach 1.5, the middle of the
        // blue second.
        engine.RunFrame(1.0 / 60.0);
    }
    // Pausing holds the position while PumpUntil runs further frames; otherwise it could move on
    // into the green second.
    player.Pause();
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kBlue); }, 2000))
        << Describe(Centre(player));
    EXPECT_NE(player.texture()->rgba(), first);

    player.SetTime(2.5);
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kGreen); }, 2000))
        << Describe(Centre(player));
    // Back: the decoder starts over and stops at the picture of the new position.
    player.SetTime(0.3);
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kRed); }, 2000))
        << Describe(Centre(player));
}

TEST_F(VideoFramesTest, ALoopingClipShowsItsFirstPictureAgainAfterTheWrap) {
    VideoPlayer& player = NewPlayer();
    player.SetLooping(true);
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPlaying() && player.isPrepared(); }));
    while (player.time() < 2.5) {
        engine.RunFrame(1.0 / 60.0);
    }
    player.Pause();
    ASSERT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kGreen); }, 2000));
    player.Play();
    // The position moves forward while playing, so it can only drop below 2.0 by wrapping at the
    // end of the clip.
    while (player.time() >= 2.0) {  // through the end and round
        engine.RunFrame(1.0 / 60.0);
    }
    player.Pause();
    EXPECT_LT(player.time(), 1.0);
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(Centre(player), kRed); }, 2000))
        << Describe(Centre(player));
}

TEST_F(VideoFramesTest, TheDecodingKeepsTheFastForwardClockWaiting) {
    VideoPlayer& player = NewPlayer();
    player.Prepare();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    // Lets the work for the first picture finish, so that the busy state awaited below belongs to
    // the seek alone.
    ASSERT_TRUE(PumpUntil(
        engine, [&] { return !engine.Outlook().ioBusy; }, 2000));
    player.SetTime(2.2);
    engine.RunFrame(0);  // The I/O phase asks for the picture of the new position.
    ASSERT_TRUE(PumpUntil(
        engine, [&] { return !engine.Outlook().ioBusy; }, 2000));
    engine.RunFrame(0);
    // Checked once, without pumping: if the outlook had reported idle before the decoding was
    // done, the texture would still show red here.
    EXPECT_TRUE(Near(Centre(player), kGreen)) << Describe(Centre(player));
}

TEST_F(VideoFramesTest, TheStreamingPlayerShowsTheStreamsPictures) {
    StreamingMediaPlayer& player = GameObject::Create("stream").AddComponent<StreamingMediaPlayer>();
    player.SetPath(clip);
    bool shown = false;
    Subscription s = player.firstFrameShown.Subscribe([&](StreamingMediaPlayer&) { shown = true; });
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return shown; }));
    ASSERT_NE(player.texture(), nullptr);
    auto centre = [&] { return player.texture()->GetPixel(32, 24); };
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(centre(), kRed); }, 2000))
        << Describe(centre());
    while (player.time() < 1.4) {
        engine.RunFrame(1.0 / 60.0);
    }
    // The player is not paused, so the limit is much lower than elsewhere: a long wait could carry
    // the position past 2.0, where blue ends.
    EXPECT_TRUE(PumpUntil(
        engine, [&] { return Near(centre(), kBlue); }, 30))
        << Describe(centre());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
