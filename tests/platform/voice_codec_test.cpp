// The Opus codec wrapper: 20 ms frames survive a round trip, lost frames are
// concealed, and packets that are not one valid 20 ms frame are refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/voice_devices.h"
#include "platform/voice.h"
#include "platform/voice_support.h"

namespace {

using namespace Expo::Platform;

struct Codec : testing::Test {
    VoiceEncoder encoder = VoiceEncoder::Create().Value();
    VoiceDecoder decoder = VoiceDecoder::Create().Value();

    std::vector<std::uint8_t> Encode(const VoiceFrame& pcm) {
        std::vector<std::uint8_t> packet(VoiceFormat::kMaxPacketBytes);
        Result<std::size_t> n = encoder.Encode(pcm, packet);
        EXPECT_TRUE(n.Ok()) << n.Error();
        packet.resize(n.Ok() ? *n : 0);
        return packet;
    }
};

TEST_F(Codec, ToneSurvivesTheRoundTrip) {
    ToneMicrophone tone(440, 0.5);
    std::vector<std::int16_t> heard;
    for (int i = 0; i < 50; ++i) {
        VoiceFrame pcm, out;
        tone.ReadFrame(pcm);
        const std::vector<std::uint8_t> packet = Encode(pcm);
        ASSERT_GT(packet.size(), 0u);
        ASSERT_LE(packet.size(), VoiceFormat::kMaxPacketBytes);
        ASSERT_TRUE(decoder.Decode(packet, out).Ok());
        heard.insert(heard.end(), out.begin(), out.end());
    }
    // Skip the codec's start-up; then the tone is there at about its level, and nothing else.
    const std::span<const std::int16_t> steady(heard.data() + 4800, heard.size() - 4800);
    EXPECT_NEAR(VoiceTest::ToneLevel(steady, 440), 0.5, 0.1);
    EXPECT_LT(VoiceTest::ToneLevel(steady, 1000), 0.02);
}

TEST_F(Codec, ALostFrameIsConcealedFromTheStreamSoFar) {
    ToneMicrophone tone(440, 0.5);
    VoiceFrame pcm, out;
    for (int i = 0; i < 20; ++i) {
        tone.ReadFrame(pcm);
        ASSERT_TRUE(decoder.Decode(Encode(pcm), out).Ok());
    }
    out.fill(1234);
    decoder.Conceal(out);
    EXPECT_GT(VoiceTest::ToneLevel(out, 440), 0.1);  // the tone goes on through the gap
    tone.ReadFrame(pcm);
    tone.ReadFrame(pcm);
    EXPECT_TRUE(decoder.Decode(Encode(pcm), out).Ok());  // and the stream continues after it
}

TEST_F(Codec, PacketsThatAreNotOne20msFrameAreRefusedWithoutHarm) {
    ToneMicrophone tone(440, 0.5);
    VoiceFrame pcm;
    tone.ReadFrame(pcm);
    const std::vector<std::uint8_t> good = Encode(pcm);
    std::vector<std::uint8_t> doubled = good;  // code 1: two frames of the same size, 40 ms
    doubled[0] = static_cast<std::uint8_t>((good[0] & 0xFC) | 1);
    doubled.insert(doubled.end(), good.begin() + 1, good.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> packet;
    } cases[] = {
        {"empty", {}},
        {"code 3 without a frame count", {0x0B}},
        {"code 3 with zero frames", {0x0B, 0x00}},
        {"two frames in one packet", doubled},
        {"oversized", std::vector<std::uint8_t>(VoiceFormat::kMaxPacketBytes + 1, 0x78)},
    };
    for (const auto& c : cases) {
        VoiceFrame out;
        out.fill(7);
        EXPECT_FALSE(decoder.Decode(c.packet, out).Ok()) << c.what;
        EXPECT_FALSE(VoiceDecoder::Check(c.packet).Ok()) << c.what;
    }
    VoiceFrame out;
    EXPECT_TRUE(decoder.Decode(good, out).Ok());  // the decoder still works
}

TEST(CodecSettings, BitRateOutOfRangeIsRefused) {
    EXPECT_FALSE(VoiceEncoder::Create(100).Ok());
    EXPECT_FALSE(VoiceEncoder::Create(1'000'000).Ok());
    EXPECT_TRUE(VoiceEncoder::Create(6000).Ok());
}

}  // namespace
