// Two client processes talk through the peers' realtime service: the talker's tone is
// heard by the listener only while the talker's transmit toggle is on, and still after
// both have moved to another zone's room.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/visit_support.h"
#include "platform/headless/voice_devices.h"
#include "platform/voice_support.h"

namespace {

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One voice heard by the listener: where its line stands in the transcript and how long
// it was heard (negative while it has not stopped).
struct Heard {
    std::size_t at = 0;
    double seconds = -1;
};

std::vector<Heard> Voices(const std::string& transcript, const std::string& name) {
    std::vector<Heard> voices;
    const std::regex line("voice of \"" + name + "\" (heard|stopped, ([0-9.]+)s heard)");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), line);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "heard") {
            voices.push_back({static_cast<std::size_t>(it->position()), -1});
        } else if (!voices.empty()) {
            voices.back().seconds = std::stod((*it)[2].str());
        }
    }
    return voices;
}

}  // namespace

TEST(VoiceMeeting, AToneIsHeardOnlyWhileTransmittingAndStillAfterAZoneChange) {
    E2e::TempFolder folder;
    const std::filesystem::path run = folder.path / "run";
    const std::string command = "EXPO_BUILD_DIR='" + std::string(EXPO_BINARY_DIR) + "' timeout 110 '" +
                                kRoot + "/scripts/peers' -n 2 -d '" + run.string() + "' -- '" + kRoot +
                                "/tests/fixtures/rooms/voice.sh' '" + std::string(EXPO_BINARY_DIR) +
                                "/src/expo' >'" + (folder.path / "peers.out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;

    const std::string talker = ReadAll(run / "visitor-1.out");
    const std::string listener = ReadAll(run / "visitor-2.out");
    const std::string all =
        ReadAll(folder.path / "peers.out") + "\n--- talker\n" + talker + "\n--- listener\n" + listener;
    ASSERT_EQ(status, 0) << all;
    for (const std::string* transcript : {&talker, &listener}) {
        EXPECT_NE(transcript->find("end: script completed"), std::string::npos) << all;
    }

    // In the exterior: nothing during the first 3 s (transmission off), then 3 s heard until
    // the toggle went off, then again until the talker left for the memorial zone; there it
    // is heard once more, through the recorder of the talker's new avatar.
    const std::vector<Heard> voices = Voices(listener, "Demo Visitor");
    ASSERT_EQ(voices.size(), 3u) << all;
    EXPECT_GE(voices[0].seconds, 2.0) << all;
    EXPECT_LE(voices[0].seconds, 4.0) << "heard before the toggle was switched on\n" << all;
    const std::size_t secondRoom = listener.find("room \"Tovan Zone Scene");
    ASSERT_NE(secondRoom, std::string::npos) << all;
    EXPECT_LT(voices[1].at, secondRoom) << all;
    EXPECT_GT(voices[2].at, secondRoom) << all;
    EXPECT_GE(voices[2].seconds, 1.5) << all;
    EXPECT_EQ(talker.find("voice of"), std::string::npos) << "the listener's microphone sends nothing\n"
                                                          << all;

    // What the listener heard is the talker's tone.
    const auto heard = Expo::Platform::Wav::ReadVoice(run / "heard-2.wav");
    ASSERT_TRUE(heard) << heard.Error();
    ASSERT_GT(heard->size(), 48000u * 5) << all;
    EXPECT_GT(VoiceTest::ToneLevel(*heard, 440), 0.2);
    EXPECT_LT(VoiceTest::ToneLevel(*heard, 1000), 0.05);
}
