// Cost of one engine frame with 1,000 updating components, beside a plain loop
// that makes the same virtual calls over a vector. The last benchmark runs both
// in alternation and reports their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace Expo::Platform;

namespace {

constexpr int kComponents = 1000;
constexpr double kFrame = 0.02;  // One fixed step per frame, like the baseline's one FixedUpdate.

class Spinner : public Component {
public:
    long counter = 0;

protected:
    void FixedUpdate() override { counter += 2; }
    void Update() override { ++counter; }
};

// The baseline: the same three callbacks per object, called from a plain loop.
class PlainBehaviour {
public:
    virtual ~PlainBehaviour() = default;
    virtual void FixedUpdate() { counter += 2; }
    virtual void Update() { ++counter; }
    virtual void LateUpdate() {}
    long counter = 0;
};

struct EngineWorld {
    Engine engine{nullptr, EngineOptions{.frameStep = kFrame, .fixedDeltaTime = kFrame}};
    EngineWorld() {
        for (int i = 0; i < kComponents; ++i) {
            GameObject::Create("spinner").AddComponent<Spinner>();
        }
        engine.RunFrame(kFrame);  // Runs the Starts.
    }
    void Frame() { engine.RunFrame(kFrame); }
};

struct PlainWorld {
    std::vector<std::unique_ptr<PlainBehaviour>> items;
    PlainWorld() {
        for (int i = 0; i < kComponents; ++i) {
            items.push_back(std::make_unique<PlainBehaviour>());
        }
    }
    void Frame() {
        for (auto& b : items) {
            b->FixedUpdate();
        }
        for (auto& b : items) {
            b->Update();
        }
        for (auto& b : items) {
            b->LateUpdate();
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Log::SetConsoleLevel("off");
    EngineWorld world;
    for (auto _ : state) {
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame);

void BM_BaselinePlainLoop(benchmark::State& state) {
    PlainWorld world;
    for (auto _ : state) {
        world.Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BaselinePlainLoop);

// Alternates both in the same loop so machine noise hits them alike; "ratio" is engine / baseline.
void BM_EngineOverBaseline(benchmark::State& state) {
    Log::SetConsoleLevel("off");
    EngineWorld engineWorld;
    PlainWorld plainWorld;
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{};
    Clock::duration plainTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engineWorld.Frame();
        const auto t1 = Clock::now();
        plainWorld.Frame();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        engineTime += t1 - t0;
        plainTime += t2 - t1;
    }
    const double engineNs = std::chrono::duration<double, std::nano>(engineTime).count();
    const double plainNs = std::chrono::duration<double, std::nano>(plainTime).count();
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ns_per_frame"] = engineNs / n;
    state.counters["baseline_ns_per_frame"] = plainNs / n;
    state.counters["ratio"] = plainNs > 0 ? engineNs / plainNs : 0.0;
}
BENCHMARK(BM_EngineOverBaseline);

}  // namespace

BENCHMARK_MAIN();
