// The lobby's exhibitor directory with 100,000 exhibitors: building it
// (AssignedList) and filtering it at each keystroke of a typed query, beside a
// baseline linear scan over the names in the same run. Each keystroke is timed on
// its own, starting from the state the previous keystroke left.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lobby/SearchInstantiation.h"
#include "lobby/SearchItem.h"
#include "platform/engine.h"
#include "platform/prefix_tree.h"
#include "platform/ui.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Menu_Scene::SearchInstantiation;
using Zelvo::Project::Scripts::Menu_Scene::SearchItem;
using Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorResponseData;

constexpr int kExhibitors = 100000;

std::vector<ExhibitorResponseData> Exhibitors() {
    static const char* kWords[] = {"Tech",    "Bright", "Valley", "Digital", "Soft",  "Net",
                                   "Data",    "Smart",  "Green",  "Cloud",   "Nova",  "Apex",
                                   "Blue",    "Micro",  "Alpha",  "Delta",   "Orbit", "Pixel",
                                   "Quantum", "River",  "Solar",  "Terra",   "Urban", "Vertex"};
    constexpr int kCount = sizeof kWords / sizeof kWords[0];
    std::vector<ExhibitorResponseData> out(kExhibitors);
    for (int i = 0; i < kExhibitors; ++i) {
        out[i].company_name =
            std::string(kWords[i % kCount]) + " " + kWords[(i / kCount) % kCount] + " " + std::to_string(i);
        out[i].name = "Contact " + std::to_string(i);
        out[i].website = "https://www.example" + std::to_string(i) + ".com/home";
        out[i].slug = "exhibitor-" + std::to_string(i);
    }
    return out;
}

// The query a visitor types, one key at a time; from "tech v" on it is selective.
const std::vector<std::string>& Keystrokes() {
    static const std::vector<std::string> keys = [] {
        const std::string query = "tech valley 42";
        std::vector<std::string> out;
        for (std::size_t n = 1; n <= query.size(); ++n) {
            out.push_back(query.substr(0, n));
        }
        return out;
    }();
    return keys;
}

Template EntryTemplate() {
    return Template("DirectoryEntry", [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        root.AddComponent<UI::Button>();
        auto& item = root.AddComponent<SearchItem>();
        item.exhibitorNameText = &UI::AddText(root, "CompanyName", "");
        item.exhibitorInfoText = &UI::AddText(root, "Info", "");
    });
}

// One engine with a built directory, shared by the keystroke benchmarks.
struct Directory {
    Engine engine;
    SearchInstantiation* search = nullptr;
    std::vector<std::string> loweredNames;

    Directory() {
        GameObject& root = GameObject::Create("Directory");
        GameObject& list = GameObject::Create("Results", &root);
        search = &root.AddComponent<SearchInstantiation>();
        search->objTemplate = EntryTemplate();
        search->resultItemParent = &list;
        search->allExhibitors = Exhibitors();
        search->AssignedList();
        engine.RunFrame(1.0 / 60);  // the entries start (texts set)
        for (const auto& e : search->allExhibitors) {
            loweredNames.push_back(ToLowerUtf8(e.company_name));
        }
    }
    static Directory& Get() {
        static Directory d;
        return d;
    }
};

void BM_AssignedList(benchmark::State& state) {
    const std::vector<ExhibitorResponseData> exhibitors = Exhibitors();
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        GameObject& root = GameObject::Create("Directory");
        GameObject& list = GameObject::Create("Results", &root);
        auto& search = root.AddComponent<SearchInstantiation>();
        search.objTemplate = EntryTemplate();
        search.resultItemParent = &list;
        search.allExhibitors = exhibitors;
        state.ResumeTiming();
        search.AssignedList();
        engine->RunFrame(1.0 / 60);  // every entry's Start
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["exhibitors"] = kExhibitors;
}
BENCHMARK(BM_AssignedList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The component's whole keystroke: tree lookup plus showing and hiding entries.
void BM_Keystroke_Directory(benchmark::State& state) {
    Directory& d = Directory::Get();
    const auto& keys = Keystrokes();
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        d.search->OnSearchKeyChanged(k == 0 ? std::string() : keys[k - 1]);  // the previous keystroke
        state.ResumeTiming();
        d.search->OnSearchKeyChanged(keys[k]);
    }
    state.counters["matches"] = static_cast<double>(d.search->MatchingEntries(keys[k]).size());
    state.SetLabel("\"" + keys[k] + "\"");
}
BENCHMARK(BM_Keystroke_Directory)->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

// Only the matching set, by the prefix tree.
void BM_Keystroke_TreeLookup(benchmark::State& state) {
    Directory& d = Directory::Get();
    const std::string& key = Keystrokes()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        auto found = d.search->MatchingEntries(key);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetLabel("\"" + key + "\"");
}
BENCHMARK(BM_Keystroke_TreeLookup)->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

// Baseline: a linear scan over the (already lower-cased) names for the same set.
void BM_Keystroke_LinearScan(benchmark::State& state) {
    Directory& d = Directory::Get();
    const std::string key = ToLowerUtf8(Keystrokes()[static_cast<std::size_t>(state.range(0))]);
    for (auto _ : state) {
        std::vector<std::uint32_t> found;
        for (std::uint32_t i = 0; i < d.loweredNames.size(); ++i) {
            if (d.loweredNames[i].compare(0, key.size(), key) == 0) {
                found.push_back(i);
            }
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetLabel("\"" + key + "\"");
}
BENCHMARK(BM_Keystroke_LinearScan)->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
