// The demo launcher as ./expo.sh demo runs it: the stand-in peers as their own
// process on free ports, the settings it writes, the client executable, the
// transcript on standard output and the visit's exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/visit_support.h"

namespace {

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs a command line, bounded by timeout(1) so a hang fails the test.
Outcome RunBounded(const std::string& command) {
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int raw = ::pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// Runs the launcher on this build, with extra environment assignments in front; without a
// visit, the demo's two visitors.
Outcome RunDemo(const std::string& visit = "", const std::string& environment = "") {
    return RunBounded(environment + " EXPO_DEMO_JITTER_MS=\"${EXPO_TEST_JITTER_MS:-0}\" EXPO_BUILD_DIR='" +
                      std::string(EXPO_BINARY_DIR) + "' timeout 180 '" + kRoot + "/scripts/demo' " +
                      (visit.empty() ? "" : "'" + visit + "'") + " 2>&1");
}

// Whether a line labelled for that visitor holds the fragment.
bool Labelled(const std::string& output, int visitor, const std::string& fragment) {
    const std::string label = "[visitor " + std::to_string(visitor) + "] ";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) == 0 && line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Both visitors complete; they met in the exterior, each saw the other come in and shows the
// other's avatar with the name and the look that were chosen.
TEST(DemoLauncher, RunsTheDemoVisitorsAgainstThePeersAndTheyMeet) {
    Outcome ok = RunDemo();
    EXPECT_EQ(ok.status, 0) << ok.output;
    for (int visitor : {1, 2}) {
        EXPECT_TRUE(Labelled(ok.output, visitor, "scene \"App Version Check Scene\"")) << ok.output;
        EXPECT_TRUE(Labelled(ok.output, visitor, "end: script completed")) << ok.output;
    }
    EXPECT_TRUE(Labelled(ok.output, 1, "player \"Second Visitor\" entered, 2 players")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "name plate \"Second Visitor\", male avatar: hair 2")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 2, "name plate \"Nadia Rahman\", female avatar: hair 1, shirt 1"))
        << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "room \"Exhibitor_Hall_0")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 2, "voice of \"Nadia Rahman\" heard")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 2, "skin tone 0, picture 512x341")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "saved picture \"Gallery/Selfie_Zelvo2020_")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 2, "player \"Nadia Rahman\" shows the phone")) << ok.output;
    EXPECT_FALSE(Labelled(ok.output, 1, "popup \"Disconnected\"")) << ok.output;
    // At a stall her message and the staff's answer, then the memorial's newspaper and video.
    EXPECT_TRUE(Labelled(ok.output, 1, "Text MessageText \"Do you ship to Norway?\"")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "Text MessageText \"Haat Online: Thank you for your message!")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "Image NewspaperImage sprite=Chapter 1 Newspaper")) << ok.output;
    EXPECT_TRUE(Labelled(ok.output, 1, "RawImage VideoScreen texture=160x90 http")) << ok.output;
}

TEST(DemoLauncher, AFailingVisitFailsTheDemo) {
    E2e::TempFolder folder;
    const std::string visit = (folder.path / "short.visit").string();
    std::ofstream(visit) << "wait scene \"Splash Scene\" within 5s\nwait text \"no such text\" within 1s\n";
    Outcome failed = RunDemo(visit);
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("FAILED line 2"), std::string::npos) << failed.output;
}

TEST(DemoLauncher, RunsOverTlsWithAnAuthorityOfItsOwn) {
    Outcome ok = RunDemo("", "EXPO_DEMO_TLS=1");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("exhibition backend at https://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("chat backend at https://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("push relay at wss://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("end: script completed"), std::string::npos) << ok.output;
}

// Two visitors on one set of peers, each with its own settings file and data folder.
TEST(PeersLauncher, TwoVisitorsSignInOnTheSamePeers) {
    E2e::TempFolder folder;
    auto visit = [&](const std::string& name, const std::string& phone) {
        const std::string path = (folder.path / name).string();
        std::ofstream(path) << "wait scene \"Auth Scene\" within 40s\nwait visible SignInPanel\n"
                               "set PhoneToggle on\ntype PhoneInput "
                            << phone << "\ntap SignInButton\nwait visible OtpPanel within 15s\n"
                            << "code OtpInput \"+88" << phone << "\" within 15s\ntap SubmitOtpButton\n"
                            << "wait scene \"Character Customization Scene\" within 30s\n";
        return path;
    };
    const std::string first = visit("first.visit", "01711000000");
    const std::string second = visit("second.visit", "01811000000");
    const std::string expo = std::string(EXPO_BINARY_DIR) + "/src/expo";
    const std::string both =
        "'" + expo + "' run --fast --settings \"$EXPO_PEERS_DIR/visitor-1.json\" --script '" + first +
        "' & '" + expo + "' run --fast --settings \"$EXPO_PEERS_DIR/visitor-2.json\" --script '" + second +
        "' || exit 1; wait $! ";
    Outcome o = RunBounded("EXPO_BUILD_DIR='" + std::string(EXPO_BINARY_DIR) + "' timeout 120 '" + kRoot +
                           "/scripts/peers' -n 2 -d '" + (folder.path / "run").string() + "' -- sh -c '" +
                           [&] {
                               std::string quoted;
                               for (char c : both) {
                                   quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
                               }
                               return quoted;
                           }() +
                           "' 2>&1");
    EXPECT_EQ(o.status, 0) << o.output;
    std::size_t completed = 0;
    for (std::size_t at = o.output.find("end: script completed"); at != std::string::npos;
         at = o.output.find("end: script completed", at + 1)) {
        ++completed;
    }
    EXPECT_EQ(completed, 2u) << o.output;
    // Each visitor kept its session in its own folder; the given folder stays.
    EXPECT_TRUE(std::filesystem::exists(folder.path / "run" / "visitor-1" / "LoginInfo.dat")) << o.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "run" / "visitor-2" / "LoginInfo.dat")) << o.output;
}
