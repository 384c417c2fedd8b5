// Decoding a stall showcase video into RGBA pictures, in frames per second, beside the
// baseline of reading the same packets without decoding them (demux only). Stall screens
// show the clip at its own size (160x90); 640x360 shows the cost of scaling up as well.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/av/decoder.h"

namespace {

using namespace Expo::Platform;

const std::string kClip = std::string(EXPO_DATA_DIR) + "/exhibition/media/video/showcase-1.mp4";

std::unique_ptr<Av::VideoDecoder> OpenClip(benchmark::State& state, int width, int height) {
    Result<std::unique_ptr<Av::VideoDecoder>> decoder = Av::VideoDecoder::Open(kClip, width, height, nullptr);
    if (!decoder) {
        state.SkipWithError(decoder.Error().c_str());
        return nullptr;
    }
    return std::move(*decoder);
}

void BM_DemuxOnly(benchmark::State& state) {
    std::unique_ptr<Av::VideoDecoder> decoder = OpenClip(state, 0, 0);
    if (!decoder) {
        return;
    }
    std::int64_t packets = 0;
    for (auto _ : state) {
        Result<bool> more = decoder->NextPacket();
        if (!more || !*more) {
            (void)decoder->Rewind();
            continue;
        }
        ++packets;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}

void BM_DecodeToRgba(benchmark::State& state) {
    std::unique_ptr<Av::VideoDecoder> decoder =
        OpenClip(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!decoder) {
        return;
    }
    Av::VideoFrame frame;
    std::int64_t frames = 0;
    for (auto _ : state) {
        Result<bool> more = decoder->Next(frame);
        if (!more || !*more) {
            (void)decoder->Rewind();
            continue;
        }
        benchmark::DoNotOptimize(frame.rgba.data());
        ++frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DemuxOnly);
BENCHMARK(BM_DecodeToRgba)->Args({160, 90})->Args({640, 360});

}  // namespace

BENCHMARK_MAIN();
