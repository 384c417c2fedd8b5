// The stored session file. The first byte picks what the rest is: the file's
// bytes as found on disk, or a plaintext the session cipher seals first, so
// that the record inside is reached as well. Either way a file reads as a
// session (perhaps an empty one), never as a crash.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "account/DataSecurity.h"
#include "account/SessionFile.h"
#include "app/AllUrls.h"
#include "fuzz_support.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/log.h"

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts;

namespace {

const std::string kKey = "fuzz-session-key-0123456789abcde";  // 32 characters

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    Log::SetConsoleLevel("off");  // a refused file is logged; thousands per second would drown the output
    std::string folder = (std::filesystem::temp_directory_path() / "expo-fuzz-session-XXXXXX").string();
    FuzzSupport::Check(mkdtemp(folder.data()) != nullptr, "a temporary folder");
    Config config;
    config.backendBaseUrl = "http://127.0.0.1";
    config.dataFolder = folder;
    FuzzSupport::Check(Files::SetDataFolder(folder).Ok(), "the data folder is set");
    Core::AllUrls::Initialise(config);
    Auth_Scene::DataSecurity::SetInitialisationVector("0123456789012345");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpOnce();
    if (size == 0) {
        return 0;
    }
    const Auth_Scene::DataSecurity cipher;
    Bytes file(data + 1, data + size);
    if (data[0] & 1) {
        std::optional<Bytes> sealed =
            cipher.Encrypt(std::string(FuzzSupport::Text(data + 1, size - 1)), kKey);
        FuzzSupport::Check(sealed.has_value(), "any plaintext can be sealed");
        file = std::move(*sealed);
    }
    {
        // Written plainly: the atomic write syncs to disk and would slow each run a hundredfold.
        std::ofstream out(Core::AllUrls::LoginInfoDataDestination, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        FuzzSupport::Check(out.good(), "the file is written");
    }
    FuzzSupport::Check(Auth_Scene::SessionFile::Read(cipher, kKey).has_value(),
                       "an existing file reads as a session");
    return 0;
}
