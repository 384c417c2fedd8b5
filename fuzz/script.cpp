// Visitor scripts: every line parsed, every error collected, nothing thrown.
#include "runner/script.h"
#include "fuzz_support.h"

// Parses the input as one visitor script, checks that each reported error has a line number above
// zero, and runs the text conversion of every error and step kind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Expo::Runner::Script script = Expo::Runner::ParseScript(FuzzSupport::Text(data, size));
    for (const Expo::Runner::ScriptError& error : script.errors) {
        FuzzSupport::Check(error.line > 0, "errors name their line");
        (void)error.ToString();
    }
    for (const Expo::Runner::Step& step : script.steps) {
        (void)Expo::Runner::ToString(step.kind);
    }
    return 0;
}
