// The settings file's text: every key checked, every fault reported by name.
#include "fuzz_support.h"
#include "platform/config.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Config::EnvLookup noEnvironment = [](const std::string&) -> std::optional<std::string> {
        return std::nullopt;
    };
    Result<Config> config =
        Config::FromText(FuzzSupport::Text(data, size), "/settings-folder", noEnvironment);
    if (!config) {
        FuzzSupport::Check(!config.Error().empty(), "a refused settings text says why");
    }
    return 0;
}
