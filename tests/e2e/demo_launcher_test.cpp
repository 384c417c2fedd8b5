// The demo launcher as ./expo.sh demo runs it: the stand-in peers as their own
// process on free ports, the settings it writes, the client executable, the
// transcript on standard output and the visit's exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/visit_support.h"

namespace {

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs the launcher on this build, bounded by timeout(1) so a hang fails the test.
Outcome RunDemo(const std::string& visit, const std::string& environment = "") {
    const std::string command =
        environment + " EXPO_DEMO_JITTER_MS=\"${EXPO_TEST_JITTER_MS:-0}\" EXPO_BUILD_DIR='" +
        std::string(EXPO_BINARY_DIR) + "' timeout 120 '" + kRoot + "/scripts/demo' '" + visit + "' 2>&1";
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

}  // namespace

TEST(DemoLauncher, RunsTheDemoVisitAgainstThePeersAndPassesItsStatusOn) {
    Outcome ok = RunDemo(kRoot + "/scripts/demo.visit");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("scene \"App Version Check Scene\""), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("end: script completed"), std::string::npos) << ok.output;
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
    Outcome ok = RunDemo(kRoot + "/scripts/demo.visit", "EXPO_DEMO_TLS=1");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("exhibition backend at https://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("chat backend at https://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("push relay at wss://"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("end: script completed"), std::string::npos) << ok.output;
}
