// Two client processes meet through the peers' realtime service (one run, checked twice: CTest
// runs each case in a process of its own, so the checks share one case):
// the talker's tone is heard by the listener only while the talker's transmit toggle is
// on, and still after both have moved to another zone's room; the talker's new profile
// picture shows on the plate the listener sees, and its selfie is saved while the
// listener sees its phone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/visit_support.h"
#include "platform/headless/voice_devices.h"
#include "platform/voice_support.h"

namespace {

using E2e::ReadAll;

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";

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

class TalkingVisitors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new E2e::TempFolder();
        run = folder->path / "run";
        const std::string command = "EXPO_BUILD_DIR='" + std::string(EXPO_BINARY_DIR) + "' timeout 110 '" +
                                    kRoot + "/scripts/peers' -n 2 -d '" + run.string() + "' -- '" + kRoot +
                                    "/tests/fixtures/rooms/talk.sh' '" + std::string(EXPO_BINARY_DIR) +
                                    "/src/expo' >'" + (folder->path / "peers.out").string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        talker = ReadAll(run / "visitor-1.out");
        listener = ReadAll(run / "visitor-2.out");
        all = ReadAll(folder->path / "peers.out") + "\n--- talker\n" + talker + "\n--- listener\n" + listener;
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(status, 0) << all;
        for (const std::string* transcript : {&talker, &listener}) {
            ASSERT_NE(transcript->find("end: script completed"), std::string::npos) << all;
        }
    }

    static void ExpectVoices();
    static void ExpectPictureAndSelfie();

    static inline E2e::TempFolder* folder = nullptr;
    static inline std::filesystem::path run;
    static inline int status = -1;
    static inline std::string talker;
    static inline std::string listener;
    static inline std::string all;
};

}  // namespace

// A tone is heard only while transmitting, and still after a zone change.
void TalkingVisitors::ExpectVoices() {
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
    // Window by window (100 ms, a whole number of both periods): the voice comes in pieces with
    // silence and phase jumps between them, which a filter over the whole file would average away.
    const std::span<const std::int16_t> samples(*heard);
    double tone = 0, other = 0;
    for (std::size_t at = 0; at + 4800 <= samples.size(); at += 4800) {
        tone = std::max(tone, VoiceTest::ToneLevel(samples.subspan(at, 4800), 440));
        other = std::max(other, VoiceTest::ToneLevel(samples.subspan(at, 4800), 1000));
    }
    EXPECT_GT(tone, 0.2);
    EXPECT_LT(other, 0.05);
}

// The new picture is on the listener's plate; the selfie is saved while the phone shows.
void TalkingVisitors::ExpectPictureAndSelfie() {
    // The picture uploaded in the customizer (pictures/visitor.png, 600 x 400, scaled to 512 across)
    // is served by the backend and downloaded by the listener for the talker's plate.
    EXPECT_TRUE(std::regex_search(
        listener, std::regex("name plate \"Demo Visitor\", male avatar: [^\n]*, picture 512x341")))
        << all;

    // The selfie: saved under "Gallery" with the date and time in its name, and the message.
    std::smatch saved;
    const std::regex savedLine(
        "saved picture \"Gallery/(Selfie_Zelvo2020_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-"
        "[0-9]{2}\\.png)\"");
    ASSERT_TRUE(std::regex_search(talker, saved, savedLine)) << all;
    EXPECT_TRUE(std::filesystem::is_regular_file(run / "visitor-1" / "Gallery" / saved[1].str())) << all;
    // The listener saw the phone come out and go away again.
    const std::size_t shown = listener.find("player \"Demo Visitor\" shows the phone");
    ASSERT_NE(shown, std::string::npos) << all;
    EXPECT_NE(listener.find("player \"Demo Visitor\" puts the phone away", shown), std::string::npos) << all;
}

TEST_F(TalkingVisitors, TheyHearEachOtherOnlyWhileTransmittingAndSeeThePictureAndThePhone) {
    ExpectVoices();
    ExpectPictureAndSelfie();
}
