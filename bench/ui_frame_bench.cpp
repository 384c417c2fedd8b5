// Frame time of the client on its Auth scene at the window's default size (432 x 768)
// with the off-screen renderer (Mesa's software renderer here): one engine frame,
// beside one drawing of the same UI, and a drawing read back as a screenshot is.
// The client runs without peers; its requests fail, which the scene shows as it would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "runner/client_host.h"

using namespace Expo;
using namespace Expo::Platform;

namespace {

constexpr int kWidth = 432;
constexpr int kHeight = 768;

struct AuthClient {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "expo-ui-frame-bench";
    std::unique_ptr<Runner::ClientHost> host;
    std::unique_ptr<Gl::OffscreenRenderer> renderer;
    std::string error;

    AuthClient() {
        Log::SetConsoleLevel("off");
        const std::string text = R"({
          "backendBaseUrl": "http://127.0.0.1:9", "chatHost": "127.0.0.1:9",
          "chatRestBaseUrl": "http://127.0.0.1:9", "chatSocketUrl": "ws://127.0.0.1:9/ws?authToken=",
          "flagServiceBaseUrl": "http://127.0.0.1:9/flags", "sessionCipherKey": "0123456789abcdef0123456789abcdef",
          "sessionCipherIv": "0123456789012345", "tokenUserName": "bench", "tokenPassword": "bench-password",
          "realtimeAppId": "bench", "realtimeChatAppId": "bench", "realtimeVoiceAppId": "bench",
          "realtimeRegion": "local", "realtimeServer": "127.0.0.1:0", "realtimeProtocol": "udp",
          "gameVersion": "1", "maxCCU": 12, "hostedVideoApiBaseUrl": "http://127.0.0.1:9",
          "hostedVideoAccessToken": "bench", "homePage": "http://127.0.0.1:9/", "appVersion": "1.0",
          "dataFolder": "client", "logLevel": "off" })";
        auto config =
            Config::FromText(text, folder, [](const std::string&) { return std::optional<std::string>(); });
        if (!config) {
            error = config.Error();
            return;
        }
        Runner::ClientOptions options;
        options.config = std::move(*config);
        options.clock = Runner::ClockMode::Virtual;
        options.firstScene = "Auth Scene";
        static std::ostringstream transcript;
        options.transcript = &transcript;
        host = std::make_unique<Runner::ClientHost>(std::move(options));
        if (auto started = host->Start(); !started) {
            error = started.Error();
            return;
        }
        for (int i = 0; i < 30; ++i) {
            host->engine().Step();
        }
        auto made = Gl::OffscreenRenderer::Create();
        if (!made) {
            error = made.Error();
            return;
        }
        renderer = std::move(*made);
        Screen::SetSize(1080, 1920);
    }
    ~AuthClient() {
        renderer.reset();
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The client, or null (the benchmark skipped with why) when it could not start.
AuthClient* Client(benchmark::State& state) {
    static AuthClient client;
    if (!client.error.empty()) {
        state.SkipWithError(client.error.c_str());
        return nullptr;
    }
    return &client;
}

void BM_EngineFrame(benchmark::State& state) {
    AuthClient* c = Client(state);
    if (c == nullptr) {
        return;
    }
    for (auto _ : state) {
        c->host->engine().Step();
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_DrawAndReadBack(benchmark::State& state) {
    AuthClient* c = Client(state);
    if (c == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto picture = c->renderer->Render(kWidth, kHeight);  // Waits for the drawing to finish.
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_DrawAndReadBack)->Unit(benchmark::kMillisecond);

// Both in alternation, as a window's frame runs them.
void BM_EngineFrameThenDraw(benchmark::State& state) {
    AuthClient* c = Client(state);
    if (c == nullptr) {
        return;
    }
    for (auto _ : state) {
        c->host->engine().Step();
        auto picture = c->renderer->Render(kWidth, kHeight);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_EngineFrameThenDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
