// Parsing a 5 MB array of exhibitor-like records into structs with our JSON
// utility, beside two baselines over the same text: nlohmann's DOM parse and
// (when available) simdjson's DOM parse. Ratios are printed at the end. The text
// is a std::string with spare capacity, as HTTP bodies are, so records are read
// where they stand, as simdjson's DOM reads its padded copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/json.h"

#ifdef EXPO_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace Bench {

// Nested in every Exhibitor, so the timed text also holds an object inside each record, not just
// flat fields.
struct StallColors {
    std::string wall_color;
    std::string floor_color;
    std::string border_color;
    std::int32_t size = 0;
};
EXPO_RECORD(StallColors, wall_color, floor_color, border_color, size)

struct Exhibitor {
    std::int32_t id = 0;
    std::int64_t user_id = 0;
    std::string company_name;
    std::string slug;
    std::string email;
    std::string phone;
    std::string website;
    std::string description;
    std::string logo;
    std::string category_slug;
    std::int32_t stall_size = 0;
    bool is_active = false;
    double rating = 0.0;
    StallColors stall;
};
EXPO_RECORD(Exhibitor, id, user_id, company_name, slug, email, phone, website, description, logo,
            category_slug, stall_size, is_active, rating, stall)

}  // namespace Bench

namespace {

// Built on the first call and then shared, so every parser works on the same bytes. Take it by
// reference: a copied std::string need not keep the spare capacity that reading in place relies
// on.
const std::string& Text() {
    static const std::string text = [] {
        static const char* kCategories[] = {"e-governance", "start-up-zone", "fintech", "health-tech",
                                            "edu-tech",     "telecom",       "software"};
        std::vector<Bench::Exhibitor> list;
        std::size_t bytes = 0;
        // The loop ends on size, not on a record count: bytes adds up each record's own JSON
        // length plus one for its comma until 5,242,880 is reached.
        for (int i = 0; bytes < 5 * 1024 * 1024; ++i) {
            Bench::Exhibitor e;
            e.id = i;
            e.user_id = 1000000000LL + i * 7;
            // A hex escape runs on for as long as hex digits follow. It ends here because l is not
            // one; a letter from a to f in that place would be swallowed into the byte.
            e.company_name = "Company \xC3\x89lan " + std::to_string(i);
            e.slug = "company-elan-" + std::to_string(i);
            e.email = "contact" + std::to_string(i) + "@example.com";
            e.phone = "+880 17" + std::to_string(10000000 + i);
            e.website = "https://company" + std::to_string(i) + ".example.com/about?ref=expo";
            // The quotes and the line break have to be escaped in JSON, so this field makes a
            // parser rewrite text instead of taking the bytes as they stand.
            e.description = "Solutions for \"digital\" services, line " + std::to_string(i) +
                            ".\nWe build platforms, devices and \xE2\x80\x9Csmart\xE2\x80\x9D systems.";
            e.logo = "https://cdn.example.com/logos/" + std::to_string(i) + ".png";
            e.category_slug = kCategories[i % 7];
            e.stall_size = i % 3;
            e.is_active = i % 5 != 0;
            e.rating = (i % 50) / 10.0;
            // Adding 10 keeps the number at two digits, so the colour has six in all: i = 0 gives
            // #00ff10, i = 89 gives #00ff99, and i = 90 starts over.
            e.stall = {"#1a2b3c", "#ffffff", "#00ff" + std::to_string(10 + i % 90), i % 3};
            bytes += Expo::Platform::Json::ToJson(e).size() + 1;
            list.push_back(std::move(e));
        }
        return Expo::Platform::Json::ToJson(list);
    }();
    return text;
}

// The expected count comes from nlohmann, so our parser is not checked against itself. It is
// cached, which keeps the checks inside the timed loops cheap.
std::size_t Records() {
    static const std::size_t n = nlohmann::json::parse(Text()).size();
    return n;
}

void RecordsIntoStructs(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // A new vector each time, so allocating and freeing the records is part of the measured
        // cost.
        std::vector<Bench::Exhibitor> list;
        auto result = Expo::Platform::Json::FromJson(text, list);
        // Comparing the count catches a parse that reports success but stops early. After
        // SkipWithError the loop has to be left by hand, hence the break.
        if (!result || list.size() != Records()) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RecordsIntoStructs)->Unit(benchmark::kMillisecond);

void OurDocument(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        Expo::Platform::Json::Document doc = Expo::Platform::Json::Document::Parse(text);
        if (!doc.Ok() || doc.Root().Size() != Records()) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(OurDocument)->Unit(benchmark::kMillisecond);

void BaselineNlohmannDom(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // parse throws on malformed text, so no result needs checking. The DOM is also destroyed
        // inside the timed loop.
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BaselineNlohmannDom)->Unit(benchmark::kMillisecond);

#ifdef EXPO_HAVE_SIMDJSON
void BaselineSimdjsonDom(benchmark::State& state) {
    // simdjson may read past the end of its input and needs padding there. The padded copy is made
    // before the loop, so it is not timed.
    const simdjson::padded_string padded(Text());
    // Kept across iterations so that its buffers are reused. The element it yields points into the
    // parser and holds until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BaselineSimdjsonDom)->Unit(benchmark::kMillisecond);
#endif

// Console output as usual, plus the real time per iteration of each benchmark:
// the fastest repetition (--benchmark_repetitions=N), the one least disturbed by
// whatever else the machine runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions also produce aggregate runs such as mean and median; these and failed
            // runs are left out of the minimum.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double t = run.GetAdjustedRealTime();
                // emplace leaves an existing entry alone, so the test below can keep the smaller
                // time: 12.0 then 11.5 stores 11.5, and a later 11.9 changes nothing.
                auto [it, added] = times.emplace(run.benchmark_name(), t);
                if (!added && t < it->second) {
                    it->second = t;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // By default ten repetitions of each, interleaved at random, so that a busy
    // spell of the machine falls on every benchmark alike rather than on one of
    // them; the ratios use each one's fastest repetition. Flags given override these.
    std::vector<char*> args{argv[0]};
    // These strings are named locals because args stores bare pointers into them, which must stay
    // valid through Initialize.
    std::string repetitions = "--benchmark_repetitions=10";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
    args.insert(args.end(), argv + 1, argv + argc);
    // Counted before the terminating null is added, so the null is not taken for an argument.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Printing this also builds the text and the record count here, before any benchmark is timed.
    std::printf("input: %zu bytes, %zu records, %zu bytes of spare capacity (read in place from %zu)\n",
                Text().size(), Records(), Text().capacity() - Text().size(), Expo::Platform::Json::kReadPadding);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    // Prints nothing when either name has no time, as when simdjson is not built in or a filter
    // left one out. The names must equal the registered ones exactly. A result of 0.50 means a
    // took half the time of b.
    auto ratio = [&](const char* a, const char* b) {
        if (t.count(a) && t.count(b) && t.at(b) > 0) {
            std::printf("%-20s / %-20s = %.2f\n", a, b, t.at(a) / t.at(b));
        }
    };
    ratio("RecordsIntoStructs", "BaselineNlohmannDom");
    ratio("RecordsIntoStructs", "BaselineSimdjsonDom");
    ratio("OurDocument", "BaselineNlohmannDom");
    ratio("OurDocument", "BaselineSimdjsonDom");
    benchmark::Shutdown();
    return 0;
}
