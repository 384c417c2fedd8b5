// The cost of one 20 ms voice frame: Opus encode, decode and concealment of a
// speaking tone, beside a baseline that only copies the frame's samples. A real
// time budget is 20 ms per frame per speaker; the ratio to the copy shows the codec's share.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/headless/voice_devices.h"
#include "platform/voice.h"

namespace {

using namespace Expo::Platform;

// A second of a voice-like signal: two tones, frame by frame.
std::vector<VoiceFrame> Frames() {
    ToneMicrophone low(220, 0.3), high(1760, 0.1);
    std::vector<VoiceFrame> frames(50);
    for (VoiceFrame& f : frames) {
        VoiceFrame h;
        low.ReadFrame(f);
        high.ReadFrame(h);
        for (std::size_t i = 0; i < f.size(); ++i) {
            f[i] = static_cast<std::int16_t>(f[i] + h[i]);
        }
    }
    return frames;
}

void BM_CopyFrameBaseline(benchmark::State& state) {
    const std::vector<VoiceFrame> frames = Frames();
    VoiceFrame out;
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), frames[i++ % frames.size()].data(), sizeof out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBaseline);

void BM_EncodeAndDecodeFrame(benchmark::State& state) {
    const std::vector<VoiceFrame> frames = Frames();
    VoiceEncoder encoder = VoiceEncoder::Create(static_cast<int>(state.range(0))).Value();
    VoiceDecoder decoder = VoiceDecoder::Create().Value();
    std::array<std::uint8_t, VoiceFormat::kMaxPacketBytes> packet;
    VoiceFrame out;
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const std::size_t n = *encoder.Encode(frames[i++ % frames.size()], packet);
        bytes += n;
        if (!decoder.Decode(std::span(packet.data(), n), out).Ok()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(i));
}
BENCHMARK(BM_EncodeAndDecodeFrame)->Arg(16000)->Arg(24000)->Arg(64000);

// Each remote speaker costs one decode per frame; this is that share alone.
void BM_DecodeFrame(benchmark::State& state) {
    const std::vector<VoiceFrame> frames = Frames();
    VoiceEncoder encoder = VoiceEncoder::Create().Value();
    std::vector<std::vector<std::uint8_t>> packets;
    for (const VoiceFrame& f : frames) {
        std::vector<std::uint8_t> packet(VoiceFormat::kMaxPacketBytes);
        packet.resize(*encoder.Encode(f, packet));
        packets.push_back(std::move(packet));
    }
    VoiceDecoder decoder = VoiceDecoder::Create().Value();
    VoiceFrame out;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!decoder.Decode(packets[i++ % packets.size()], out).Ok()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeFrame);

void BM_ConcealFrame(benchmark::State& state) {
    const std::vector<VoiceFrame> frames = Frames();
    VoiceEncoder encoder = VoiceEncoder::Create().Value();
    VoiceDecoder decoder = VoiceDecoder::Create().Value();
    std::array<std::uint8_t, VoiceFormat::kMaxPacketBytes> packet;
    VoiceFrame out;
    for (const VoiceFrame& f : frames) {
        const std::size_t n = *encoder.Encode(f, packet);
        (void)decoder.Decode(std::span(packet.data(), n), out);
    }
    for (auto _ : state) {
        decoder.Conceal(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ConcealFrame);

}  // namespace

BENCHMARK_MAIN();
