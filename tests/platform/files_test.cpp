/*
 * Tests the file store and the settings store built on it, on a real disk folder. The data folder
 * is a setting shared by the static Files calls, so the fixture points it at a new scratch folder
 * before each test and removes that afterwards. Results are checked through Files and also by
 * reading the disk directly, so a mistake shared by reading and writing would show. The settings
 * tests open a second store on the same folder to see what the first one really saved.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/log.h"
#include "platform/settings.h"

namespace {

using namespace Expo::Platform;
namespace fs = std::filesystem;

// A fresh data folder per test, inside a scratch parent so escapes can be detected.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // This quiets the console only; a LogCapture still receives the messages, as the
        // unreadable-file test needs.
        Log::SetConsoleLevel("off");
        std::string pattern = (fs::temp_directory_path() / "expo-files-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so afterwards pattern holds the path of
        // the new folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_parent = pattern;
        m_folder = m_parent / "data";
        // The "data" folder does not exist at this point; the tests can write to it without
        // creating it themselves.
        ASSERT_TRUE(Files::SetDataFolder(m_folder).Ok());
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up does not fail a
        // test that passed.
        fs::remove_all(m_parent, ec);
    }

    // Bypasses Files, and binary mode keeps the bytes as they are on disk.
    static std::string ReadRaw(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The order of a directory listing is unspecified, so callers compare the number of names, or
    // a list with a single name.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // Holds the data folder and would also receive a file that escapes from it by one level.
    fs::path m_parent;
    fs::path m_folder;
};

TEST_F(DataFolder, WholeFileRoundTripAndReplace) {
    // Zero bytes would cut the data short if it were handled as a C string at some point.
    const Bytes binary{0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(Files::WriteAllBytes("blob.bin", binary).Ok());
    Result<Bytes> back = Files::ReadAllBytes("blob.bin");
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(*back, binary);

    ASSERT_TRUE(Files::WriteAllText("MaleAvatar.json", "a long first version of the file").Ok());
    ASSERT_TRUE(Files::WriteAllText("MaleAvatar.json", "short").Ok());
    EXPECT_EQ(*Files::ReadAllText("MaleAvatar.json"), "short");  // no tail of the older, longer text
    EXPECT_EQ(ReadRaw(m_folder / "MaleAvatar.json"), "short");

    ASSERT_TRUE(Files::WriteAllText("empty.txt", "").Ok());
    EXPECT_TRUE(Files::Exists("empty.txt"));
    // An empty file reads as success with empty text, unlike a missing one, which is an error.
    EXPECT_EQ(*Files::ReadAllText("empty.txt"), "");

    // Written files are private to the user: they hold the session.
    EXPECT_EQ(fs::status(m_folder / "blob.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DataFolder, FullPathsBuiltFromTheFolderAreAccepted) {
    const std::string& base = Files::PersistentDataPath();
    ASSERT_FALSE(base.empty());
    // Without a trailing slash, callers can append "/name", as is done below.
    EXPECT_NE(base.back(), '/');
    EXPECT_EQ(fs::path(base), fs::absolute(m_folder).lexically_normal());
    const std::string full = base + "/LoginInfo.dat";
    ASSERT_TRUE(Files::WriteAllText(full, "x").Ok());
    EXPECT_TRUE(Files::Exists("LoginInfo.dat"));
    EXPECT_EQ(*Files::ReadAllText(full), "x");
}

TEST_F(DataFolder, ExistsAndDelete) {
    EXPECT_FALSE(Files::Exists("ConnectionData.json"));
    EXPECT_FALSE(Files::ReadAllBytes("ConnectionData.json").Ok());
    ASSERT_TRUE(Files::WriteAllText("ConnectionData.json", "{}").Ok());
    EXPECT_TRUE(Files::Exists("ConnectionData.json"));
    ASSERT_TRUE(Files::Delete("ConnectionData.json").Ok());
    EXPECT_FALSE(Files::Exists("ConnectionData.json"));
    // Deleting is about the end state, so a missing file counts as success, while reading one is
    // an error.
    EXPECT_TRUE(Files::Delete("ConnectionData.json").Ok());  // already gone

    ASSERT_TRUE(Files::WriteAllText("photos/selfie.png", "png").Ok());  // sub-folders are created
    EXPECT_TRUE(Files::Exists("photos/selfie.png"));
    EXPECT_FALSE(Files::Exists("photos"));  // a folder is not a file
}

TEST_F(DataFolder, InterruptedWriteLeavesTheOldFileIntact) {
    ASSERT_TRUE(Files::WriteAllText("LoginInfo.dat", "old session").Ok());

    // Makes one write stop after its temporary file is written and before the rename. The rename
    // is the step that replaces the target, so up to then the old content must be untouched.
    Files::Testing::FailNextWriteBeforeRename();
    Result<void> interrupted = Files::WriteAllText("LoginInfo.dat", "new session that never lands");
    EXPECT_FALSE(interrupted.Ok());
    EXPECT_EQ(*Files::ReadAllText("LoginInfo.dat"), "old session");
    EXPECT_EQ(FolderEntries().size(), 2u);  // the target and the abandoned temporary

    // The next start clears what the crash left; the next write works.
    ASSERT_TRUE(Files::SetDataFolder(m_folder).Ok());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"LoginInfo.dat"});
    ASSERT_TRUE(Files::WriteAllText("LoginInfo.dat", "newer").Ok());
    EXPECT_EQ(*Files::ReadAllText("LoginInfo.dat"), "newer");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"LoginInfo.dat"});
}

TEST_F(DataFolder, NamesThatLeaveTheFolderAreRefused) {
    // This path lies in the scratch parent, where the test may write. If the name were accepted
    // the file would really appear, and the check after the loop would find it.
    const std::string outside = (m_parent / "escape.txt").string();
    // "a/../../escape.txt" goes down one level before it climbs two, so a check of the first
    // characters alone would miss it. The empty name, ".", "a/.." and the folder's own path all
    // come down to the data folder itself, which is not a file.
    const std::string refused[] = {"../escape.txt",
                                   "a/../../escape.txt",
                                   outside,
                                   "/etc/passwd",
                                   "",
                                   ".",
                                   "a/..",
                                   Files::PersistentDataPath(),
                                   Files::PersistentDataPath() + "/"};
    for (const std::string& name : refused) {
        Result<void> written = Files::WriteAllText(name, "x");
        EXPECT_FALSE(written.Ok()) << "'" << name << "'";
        EXPECT_FALSE(written.Error().empty());
        EXPECT_FALSE(Files::ReadAllText(name).Ok()) << name;
        EXPECT_FALSE(Files::Delete(name).Ok()) << name;
        EXPECT_FALSE(Files::Exists(name)) << name;
    }
    EXPECT_FALSE(fs::exists(m_parent / "escape.txt"));
    EXPECT_NE(Files::Resolve("../escape.txt").Error().find("outside the data folder"), std::string::npos);

    // Dots inside a name are fine when they stay inside.
    EXPECT_TRUE(Files::WriteAllText("..hidden", "x").Ok());
    // No folder "a" exists: the name is reduced to "inside.txt" before the disk is used.
    EXPECT_TRUE(Files::WriteAllText("a/../inside.txt", "x").Ok());
    EXPECT_TRUE(fs::exists(m_folder / "inside.txt"));
}

TEST_F(DataFolder, SettingsStoreRoundTrip) {
    {
        SettingsStore store;
        EXPECT_FALSE(store.HasKey("Volume"));
        EXPECT_EQ(store.GetFloat("Volume", 1.0f), 1.0f);
        // 0.25 is exact in binary, so it can be compared with EXPECT_EQ after the trip through
        // text and prints as 0.25 in the file.
        store.SetFloat("Volume", 0.25f);
        store.SetInt("exteriorGuide", 1);
        store.SetString("name", "Jos\xC3\xA9");
        store.SetInt("gone", 5);
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save().Ok());
    }
    // The first store is gone by now, so these values can only come from the file.
    SettingsStore store;
    EXPECT_TRUE(store.HasKey("Volume"));
    EXPECT_EQ(store.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store.GetInt("exteriorGuide"), 1);
    EXPECT_EQ(store.GetString("name"), "Jos\xC3\xA9");
    EXPECT_FALSE(store.HasKey("gone"));
    // A getter of another type answers with its fallback.
    EXPECT_EQ(store.GetInt("Volume", -1), -1);
    EXPECT_EQ(store.GetFloat("exteriorGuide", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("Volume", "fb"), "fb");
    // Setting a key of another type replaces it.
    store.SetInt("Volume", 0);
    // The fallback is -1 so that a stored 0 can be told from a missing value.
    EXPECT_EQ(store.GetInt("Volume", -1), 0);
    EXPECT_EQ(store.GetFloat("Volume", -1.0f), -1.0f);

    // Volume is already the integer 0 in memory, but the file still has the float 0.25, since
    // nothing has been saved after that change. The text is split because \x escapes are not
    // interpreted inside a raw string.
    EXPECT_EQ(ReadRaw(m_folder / "PlayerPrefs.json"),
              R"({"Volume":{"float":0.25},"exteriorGuide":{"int":1},"name":{"string":"Jos)"
              "\xC3\xA9"
              R"("}})");
}

TEST_F(DataFolder, SettingsStoreSavesOnDestructionAndReloadDropsChanges) {
    {
        SettingsStore store;
        store.SetInt("a", 1);
    }  // not saved explicitly
    SettingsStore store;
    EXPECT_EQ(store.GetInt("a"), 1);
    store.SetInt("a", 2);
    // Both changes exist in memory only, so Reload brings back the 1 that the first store saved
    // when it was destroyed.
    store.DeleteAll();
    store.Reload();
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(DataFolder, SettingsStoreStartsEmptyOnAnUnreadableFile) {
    ASSERT_TRUE(Files::WriteAllText("PlayerPrefs.json", "{not json").Ok());
    // Has to exist before the store, so that it catches the message whether the file is read on
    // construction or on first use.
    LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.HasKey("Volume"));
    EXPECT_TRUE(log.Contains("PlayerPrefs.json"));
    store.SetFloat("Volume", 1.0f);
    ASSERT_TRUE(store.Save().Ok());
    // Opened while the first store is still alive, so the value comes from the explicit Save and
    // not from a save on destruction.
    SettingsStore again;
    EXPECT_EQ(again.GetFloat("Volume"), 1.0f);
}

}  // namespace
