// Frame cost of an exhibitor hall in the shared world with 12 avatars (this visitor's,
// walking, and 11 other visitors' copies, all moving) and 30 dressed stall slots, beside
// a frame of the empty base scene (no zone loaded) in the same run, and the same hall
// drawn as the player window draws it. Both worlds are the
// client's own scenes on the in-process realtime service; the counters report resident
// memory after each world is set up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/UiManagerSceneLoad.h"
#include "app/UserInfo.h"
#include "avatar/CharacterInfoHolder.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/files.h"
#include "platform/gl/renderer.h"
#include "platform/headless/local_realtime.h"
#include "platform/headless/scripted_http.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "scenes/MultiplayerBaseScene.h"
#include "world/AvatarAppearanceHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"
#include "world/PlayerController.h"

using namespace Expo::Platform;
namespace MP = Zelvo::Project::Scripts::Multiplayer;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kRemoteAvatars = 11;
constexpr int kStallSlots = 30;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

Config BenchConfig() {
    Config c;
    c.backendBaseUrl = "http://backend.bench";
    c.dataFolder = (std::filesystem::temp_directory_path() / "expo-world-bench").string();
    c.gameVersion = "1";
    c.maxCCU = 100;
    return c;
}

// The client as far as the world needs it: holders, the live count, the realtime service.
struct World {
    Device device;
    SettingsStore settings{"world_bench_settings.json"};
    Services::Scoped services{device, settings};
    Engine engine;
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scopedHttp{http};
    std::shared_ptr<LocalRealtimeService> realtime = std::make_shared<LocalRealtimeService>();
    Realtime::ScopedService scopedRealtime{realtime};
    Subscription polls[2];

    explicit World(const std::string& firstZone) {
        Log::SetConsoleLevel("off");
        const Config config = BenchConfig();
        (void)Files::SetDataFolder(config.dataFolder);
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);
        device.ForceReachability(true);
        http->Reply(HttpMatch::Any(),
                    HttpResponse::FromStatus(200, R"({"statusCode":800200,"message":"","data":1})"),
                    ScriptedHttpTransport::Times::Always);
        polls[0] = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
        polls[1] = engine.AddIoSource(*realtime);
        GameObject& go = GameObject::Create("Holders");
        auto& app = go.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
        app.gameVersion = config.gameVersion;
        app.maxCCU = config.maxCCU;
        go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::UserInfo>().userInfoResponse.data.name = "Bench";
        auto& request = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken>();
        auto& token = go.AddComponent<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData>();
        token.jwtTokenResponse.data.access_token = "bench";
        token._getJwtToken = &request;
        go.AddComponent<Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder>();
        go.AddComponent<Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder>();
        DontDestroyOnLoad(go);
        MP::MultiplayerSceneHandler::initialAdditiveScene = firstZone;
        MP::MultiplayerSceneHandler::m_connectToNetwork = true;
        Expo::Scenes::RegisterMultiplayerBaseScene(config);
        SceneManager::LoadSceneAsync(Expo::Scenes::kMultiplayerBaseScene);
    }

    MP::MultiplayerReferenceManager* Hub() { return MP::MultiplayerReferenceManager::Instance(); }
    bool Entered() {
        auto* flow = FindObjectOfType<Zelvo::Project::Scripts::Core::UiManagerSceneLoad>();
        return Hub() != nullptr && Hub()->player && flow != nullptr && flow->loaderUi->isHidden();
    }
};

// A stall slot dressed as the hall's decoration does it: colours, two logos, a banner.
void DressSlot(GameObject& slot, int i) {
    for (const char* part : {"Wall", "Floor", "Border", "Logo1", "Logo2", "Banner"}) {
        GameObject& o = GameObject::Create(part, &slot);
        auto material = std::make_shared<Material>(std::string(part) + " " + std::to_string(i));
        material->SetColor(Material::kColor, Color::FromBytes(static_cast<std::uint8_t>(i * 7), 80, 160));
        auto texture = std::make_shared<Texture2D>(64, 64);
        texture->Fill(Color::Gray());
        material->SetMainTexture(texture);
        o.AddComponent<Renderer>().SetSharedMaterial(material);
        o.AddComponent<BoxCollider>().size = {1, 1, 0.1f};
    }
    GameObject& zone = GameObject::Create("StallTrigger", &slot);
    auto& trigger = zone.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {3, 2, 3};
}

void BM_EmptyBaseSceneFrame(benchmark::State& state) {
    World world("");  // no zone: the base scene alone
    world.engine.Advance(3.0);
    state.counters["rss_mb"] = ResidentMegabytes();
    for (auto _ : state) {
        world.engine.RunFrame(kFrame);
    }
}
BENCHMARK(BM_EmptyBaseSceneFrame)->Unit(benchmark::kMicrosecond);

// The hall with its 12 avatars, moved each frame as position updates would move them.
struct Hall {
    World world{"Exhibitor_Hall_01"};
    std::vector<GameObject*> others;
    Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::
        PlayerController* joystick = nullptr;
    std::int64_t frame = 0;

    // False when the hall was not entered.
    bool Enter() {
        if (!world.engine.RunUntil([&] { return world.Entered(); }, 5000)) {
            return false;
        }
        Scene hall = SceneManager::GetSceneByName("Exhibitor_Hall_01");
        SceneManager::SetActiveScene(hall);
        GameObject& slots = GameObject::Create("BenchSlots");
        for (int i = 0; i < kStallSlots; ++i) {
            GameObject& slot = GameObject::Create("Slot" + std::to_string(i), &slots);
            slot.transform().SetPosition(
                {static_cast<float>(i % 6) * 4 - 10, 0, static_cast<float>(i / 6) * 5 - 8});
            DressSlot(slot, i);
        }
        SceneManager::SetActiveScene(SceneManager::GetSceneByName(Expo::Scenes::kMultiplayerBaseScene));
        // The other visitors' avatars as this client shows them: copies owned elsewhere, dressed
        // and named by their appearance calls.
        for (int i = 0; i < kRemoteAvatars; ++i) {
            GameObject* copy = Instantiate(i % 2 == 0 ? "MaleNetworkPlayer" : "FemaleNetworkPlayer");
            copy->GetComponent<NetworkView>()->AssignIdentity(100 + i, 50 + i, false, world.realtime.get());
            auto* look = copy->GetComponent<MP::AvatarAppearanceHandler>();
            const std::vector<Json::Value> args{1, 1, 0, 0, 0, -1, -1, -1, 0, "Visitor " + std::to_string(i),
                                                ""};
            if (i % 2 == 0) {
                look->RPC_MaleAvatarAppearance(args);
            } else {
                look->RPC_FemaleAvatarAppearance(args);
            }
            others.push_back(copy);
        }
        joystick = world.Hub()->playerController.get();
        joystick->OnBeginDrag({500, 500});
        joystick->OnDrag({500, 560});
        world.engine.Advance(1.0);
        return true;
    }

    // Position updates of the others arrive every frame; this visitor walks to and fro.
    void Frame() {
        const float t = static_cast<float>(frame) * static_cast<float>(kFrame);
        for (std::size_t i = 0; i < others.size(); ++i) {
            const float a = t + static_cast<float>(i);
            others[i]->transform().SetPosition({6 * std::sin(a), 0, 6 * std::cos(a)});
            others[i]->transform().SetEulerAngles({0, a * 57.3f, 0});
        }
        if (frame % 120 == 0) {
            joystick->OnDrag({500, (frame / 120) % 2 == 0 ? 560.f : 440.f});
        }
        world.engine.RunFrame(kFrame);
        ++frame;
    }

    ~Hall() {
        if (joystick != nullptr) {
            joystick->OnEndDrag();
        }
    }
};

void BM_HallWithTwelveAvatarsAndThirtyStallsFrame(benchmark::State& state) {
    Hall hall;
    if (!hall.Enter()) {
        state.SkipWithError("the hall was not entered");
        return;
    }
    state.counters["rss_mb"] = ResidentMegabytes();
    for (auto _ : state) {
        hall.Frame();
    }
}
BENCHMARK(BM_HallWithTwelveAvatarsAndThirtyStallsFrame)->Unit(benchmark::kMicrosecond);

// The same hall seen as the player window sees it at its default size (432 x 768 pixels, the
// UI's 1080 x 1920 units) on the off-screen renderer: each frame the engine's frame, then the
// 3D view and the UI drawn and finished. Counters split a frame into engine, world and ui
// milliseconds; fps is what the three allow. Set LIBGL_ALWAYS_SOFTWARE=1 for llvmpipe.
void BM_HallViewFrameAtTheWindowsDefaultSize(benchmark::State& state) {
    Hall hall;
    if (!hall.Enter()) {
        state.SkipWithError("the hall was not entered");
        return;
    }
    auto made = Gl::OffscreenRenderer::Create();
    if (!made) {
        state.SkipWithError(made.Error().c_str());
        return;
    }
    std::unique_ptr<Gl::OffscreenRenderer> renderer = std::move(*made);
    Screen::SetSize(1080, 1920);
    double engine = 0, world = 0, ui = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hall.Frame();
        engine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Gl::DrawTimes times;
        benchmark::DoNotOptimize(renderer->Render(432, 768, &times));
        world += times.world;
        ui += times.ui;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["engine_ms"] = 1000 * engine / n;
    state.counters["world_ms"] = 1000 * world / n;
    state.counters["ui_ms"] = 1000 * ui / n;
    state.counters["fps"] = n / std::max(engine + world + ui, 1e-9);
}
BENCHMARK(BM_HallViewFrameAtTheWindowsDefaultSize)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
