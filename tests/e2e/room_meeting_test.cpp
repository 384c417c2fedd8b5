// Three client processes meeting in one room of the exterior through the peers'
// realtime service: two enter one after the other and find each other, a third
// comes later and finds both; the first sees the other two leave.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/visit_support.h"

namespace {

using E2e::ReadAll;

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";

// The name of the room a transcript joined, or empty.
std::string RoomJoined(const std::string& transcript) {
    std::smatch match;
    static const std::regex joined("room \"([^\"]+)\" joined");
    return std::regex_search(transcript, match, joined) ? match[1].str() : std::string();
}

}  // namespace

TEST(RoomMeeting, TwoVisitorsShareARoomALaterThirdFindsBothAndTheLeaversAreSeenToGo) {
    E2e::TempFolder folder;
    const std::filesystem::path run = folder.path / "run";
    const std::string command = "EXPO_BUILD_DIR='" + std::string(EXPO_BINARY_DIR) + "' timeout 150 '" +
                                kRoot + "/scripts/peers' -n 3 -d '" + run.string() + "' -- '" + kRoot +
                                "/tests/fixtures/rooms/meet.sh' '" + std::string(EXPO_BINARY_DIR) +
                                "/src/expo' >'" + (folder.path / "peers.out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;

    const std::string first = ReadAll(run / "visitor-1.out");
    const std::string second = ReadAll(run / "visitor-2.out");
    const std::string third = ReadAll(run / "visitor-3.out");
    const std::string all = ReadAll(folder.path / "peers.out") + "\n--- first\n" + first + "\n--- second\n" +
                            second + "\n--- third\n" + third;
    ASSERT_EQ(status, 0) << all;
    for (const std::string* transcript : {&first, &second, &third}) {
        EXPECT_NE(transcript->find("end: script completed"), std::string::npos) << all;
    }

    // One room for the three, named after the zone.
    const std::string room = RoomJoined(first);
    EXPECT_TRUE(room.starts_with("Exterior Scene")) << all;
    EXPECT_EQ(RoomJoined(second), room) << all;
    EXPECT_EQ(RoomJoined(third), room) << all;
    EXPECT_NE(first.find("room \"" + room + "\" joined, 1 player"), std::string::npos) << all;
    EXPECT_NE(second.find("room \"" + room + "\" joined, 2 players"), std::string::npos) << all;
    EXPECT_NE(third.find("room \"" + room + "\" joined, 3 players"), std::string::npos) << all;

    // The others' arrivals, and their departures as the first, who stays longest, sees them.
    const auto has = [](const std::string& transcript, const std::string& pattern) {
        return std::regex_search(transcript, std::regex(pattern));
    };
    EXPECT_TRUE(has(first, "player \"[^\"]+\" entered, 2 players")) << all;
    EXPECT_TRUE(has(first, "player \"[^\"]+\" entered, 3 players")) << all;
    EXPECT_TRUE(has(second, "player \"[^\"]+\" entered, 3 players")) << all;
    EXPECT_TRUE(has(first, "player \"[^\"]+\" left, 2 players")) << all;
    EXPECT_TRUE(has(first, "player \"[^\"]+\" left, 1 player")) << all;
}
