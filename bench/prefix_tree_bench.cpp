// Filtering a directory of 100,000 lower-cased names by prefix, as the lobby
// search does at each keystroke, beside a baseline linear scan of the same names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/prefix_tree.h"

namespace {

// The number at the end makes each name unique, while the words repeat every 256 names. For i = 37
// the words are 37 % 16 = 5 and 37 / 16 = 2, giving "net valley 37".
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        static const char* kWords[] = {"tech", "bright", "valley", "digital", "soft", "net",
                                       "data", "smart",  "green",  "cloud",   "nova", "apex",
                                       "blue", "micro",  "alpha",  "delta"};
        std::vector<std::string> out;
        for (int i = 0; i < 100000; ++i) {
            out.push_back(std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " +
                          std::to_string(i));
        }
        return out;
    }();
    return names;
}

// Filled once from Names() on first use, so building the tree stays outside the timed loop.
const Expo::Platform::PrefixTree& Tree() {
    static const Expo::Platform::PrefixTree tree = [] {
        Expo::Platform::PrefixTree t;
        for (const std::string& n : Names()) {
            t.Insert(n);
        }
        return t;
    }();
    return tree;
}

// Prefixes typed one key at a time; the later ones are selective.
const char* const kQueries[] = {"t",     "te",     "tec",           "tech",
                                "tech ", "tech v", "tech valley 4", "tech valley 42"};

void PrefixTreeKeystrokes(benchmark::State& state) {
    const auto& tree = Tree();
    // The argument is an index into kQueries, so the DenseRange bounds of both benchmarks must
    // follow the array's length. The first five queries each match 6,250 names, "tech v" matches
    // 391, and the last one just 4, those numbered 42016, 42272, 42528 and 42784.
    const char* query = kQueries[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        auto words = tree.WordsWithPrefix(query);
        found = words.size();
        benchmark::DoNotOptimize(words.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetLabel(query);
}
BENCHMARK(PrefixTreeKeystrokes)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BaselineLinearScan(benchmark::State& state) {
    const auto& names = Names();
    const std::string query = kQueries[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        // Matches are copied into a fresh vector, so collecting them is timed along with
        // comparing. The matches counter should equal the tree's for the same query.
        std::vector<std::string> words;
        for (const std::string& n : names) {
            if (n.starts_with(query)) {
                words.push_back(n);
            }
        }
        found = words.size();
        benchmark::DoNotOptimize(words.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    state.SetLabel(query);
}
BENCHMARK(BaselineLinearScan)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
