// Files under kill -9: a child process rewrites the session file, both avatar files and
// the settings store over and over, each generation with contents of another length, and
// is killed at a random moment, a few hundred times. After every kill each file must hold
// one whole generation, never older than the one seen before; and the next start of the
// data folder must leave no temporary file behind.
//
// EXPO_KILL_ROUNDS=N runs N kills instead (for long runs by hand).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "account/DataSecurity.h"
#include "account/LoginInfo.h"
#include "account/SessionFile.h"
#include "app/AllUrls.h"
#include "avatar/FemaleAvatarInfo.h"
#include "avatar/MaleAvatarInfo.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::DataSecurity;
using Zelvo::Project::Scripts::Auth_Scene::LoginInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::Model::FemaleAvatarInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::Model::MaleAvatarInfo;
using Zelvo::Project::Scripts::Core::AllUrls;
namespace SessionFile = Zelvo::Project::Scripts::Auth_Scene::SessionFile;
namespace fs = std::filesystem;

const std::string kKey = "kill-test-key-of-32-characters!!";
const std::string kIv = "1029384756102938";

// Generation g's contents: every field derived from g, lengths varying with g, so a file
// mixed from two generations or cut short never passes for a whole one.
std::string Padding(long g) {
    return std::string(static_cast<std::size_t>(g % 97) * 7, static_cast<char>('a' + g % 26));
}
LoginInfo Session(long g) {
    return LoginInfo{"visitor-" + std::to_string(g), "", g % 2 == 0,
                     "token-" + std::to_string(g) + Padding(g)};
}
MaleAvatarInfo Male(long g) {
    const auto v = static_cast<std::int32_t>(g);
    return MaleAvatarInfo{v, v + 1, v + 2, v + 3, -1, v + 5, v + 6, v + 7, v + 8};
}
FemaleAvatarInfo Female(long g) {
    const auto v = static_cast<std::int32_t>(g);
    return FemaleAvatarInfo{v, v - 1, v - 2, v - 3, v - 4, v - 5, v - 6, v - 7, v - 8};
}

void WriteGeneration(long g, const DataSecurity& cipher) {
    SessionFile::Write(Session(g), cipher, kKey);
    (void)Files::WriteAllText(AllUrls::MaleAvatarInfoDestination, Json::ToJson(Male(g)));
    (void)Files::WriteAllText(AllUrls::FemaleAvatarInfoDestination, Json::ToJson(Female(g)));
    SettingsStore store;
    store.SetInt("generation", static_cast<std::int32_t>(g));
    store.SetString("guide", Padding(g) + std::to_string(g));
    store.SetFloat("Volume", static_cast<float>(g % 2));
    (void)store.Save();
}

// The generation a file holds, or -1 when it holds no whole generation.
long SessionGeneration(const DataSecurity& cipher) {
    const std::optional<LoginInfo> info = SessionFile::Read(cipher, kKey);
    if (!info || info->userName.rfind("visitor-", 0) != 0) {
        return -1;
    }
    const long g = std::stol(info->userName.substr(8));
    const LoginInfo expected = Session(g);
    return info->authToken == expected.authToken && info->autoLogin == expected.autoLogin ? g : -1;
}
template <class Record>
long AvatarGeneration(const std::string& path, Record (*make)(long)) {
    Result<std::string> text = Files::ReadAllText(path);
    Record record;
    if (!text || !Json::FromJson(*text, record)) {
        return -1;
    }
    const long g = record.hair;
    return Json::ToJson(make(g)) == *text ? g : -1;
}
long SettingsGeneration() {
    SettingsStore store;
    const long g = store.GetInt("generation", -1);
    const bool whole = store.GetString("guide") == Padding(g) + std::to_string(g) &&
                       store.GetFloat("Volume", -1.0f) == static_cast<float>(g % 2);
    return g >= 0 && whole ? g : -1;
}

std::size_t Temporaries(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        n += entry.path().filename().string().rfind(".expo-tmp-", 0) == 0 ? 1 : 0;
    }
    return n;
}

TEST(KillDuringWrite, EveryFileIsTheOldOrTheNewGenerationAndNoTemporarySurvivesTheNextStart) {
    Log::SetConsoleLevel("off");
    const fs::path folder = fs::temp_directory_path() / ("expo-kill-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    Config config;
    config.backendBaseUrl = "http://backend.test";
    config.dataFolder = folder.string();
    config.sessionCipherKey = kKey;
    AllUrls::Initialise(config);
    DataSecurity::SetInitialisationVector(kIv);
    ASSERT_TRUE(Files::SetDataFolder(folder).Ok());
    const DataSecurity cipher;
    WriteGeneration(0, cipher);

    int rounds = 300;
    if (const char* n = std::getenv("EXPO_KILL_ROUNDS")) {
        rounds = std::max(1, std::atoi(n));
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 12000);
    long seen[4] = {0, 0, 0, 0};
    int leftTemporaries = 0;
    long longest = 0;
    for (int round = 1; round <= rounds; ++round) {
        const long first = static_cast<long>(round) * 100000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            for (long g = first;; ++g) {
                WriteGeneration(g, cipher);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        const long now[4] = {
            SessionGeneration(cipher),
            AvatarGeneration(AllUrls::MaleAvatarInfoDestination, &Male),
            AvatarGeneration(AllUrls::FemaleAvatarInfoDestination, &Female),
            SettingsGeneration(),
        };
        const char* names[4] = {"session", "male avatar", "female avatar", "settings store"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_GE(now[i], 0) << names[i] << " file is torn after round " << round;
            ASSERT_GE(now[i], seen[i]) << names[i] << " went back to an older generation in round " << round;
            ASSERT_LT(now[i], first + 1000000) << names[i];
            seen[i] = now[i];
            longest = std::max(longest, now[i] - first);
        }
        leftTemporaries += Temporaries(folder) > 0 ? 1 : 0;
        // The next start: setting the data folder clears what the killed writer left.
        ASSERT_TRUE(Files::SetDataFolder(folder).Ok());
        ASSERT_EQ(Temporaries(folder), 0u) << "a temporary survived the next start in round " << round;
    }
    // Proof that the kills landed in the middle of the work, not only before or after it.
    EXPECT_GT(leftTemporaries, 0) << "no kill ever hit a write between its temporary and its rename";
    RecordProperty("kills", rounds);
    RecordProperty("roundsWithTemporaries", leftTemporaries);
    RecordProperty("mostGenerationsInARound", static_cast<int>(longest));
    fs::remove_all(folder);
}

}  // namespace
