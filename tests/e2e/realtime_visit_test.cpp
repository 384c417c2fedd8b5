// Visits of the shared world with the real realtime service (node, started on a free
// port): the client of this process driven by visitor scripts, and a second visitor as
// an expo process of its own on the same peers. Without the service's node modules the
// tests skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/visit_support.h"
#include "e2e/world_visit.h"
#include "support/realtime_server.h"

namespace {

// Signs in with a sample account, dresses, plays into the lobby and enters the exterior.
std::string IntoTheExterior(const std::string& phone, const std::string& dress) {
    return "wait scene \"Auth Scene\" within 40s\n"
           "wait visible SignInPanel\n"
           "set PhoneToggle on\n"
           "type PhoneInput " +
           phone +
           "\n"
           "tap SignInButton\n"
           "wait visible OtpPanel within 15s\n"
           "code OtpInput \"+88" +
           phone +
           "\" within 15s\n"
           "tap SubmitOtpButton\n"
           "wait scene \"Character Customization Scene\" within 20s\n"
           "wait visible PlayButton\n" +
           dress +
           "tap PlayButton\n"
           "wait scene \"Menu Scene\" within 20s\n"
           "tap ExteriorButton\n"
           "wait scene \"Exterior Scene\" within 20s\n";
}

// The second visitor: the expo executable on the fast-forward clock, its transcript and
// log in a file; stopped (and reaped) at the end of the test at the latest.
class OtherVisitor {
public:
    OtherVisitor(const std::filesystem::path& folder, const std::string& settings, const std::string& script)
        : m_output(folder / "other.out") {
        const std::string settingsFile = (folder / "other.json").string();
        const std::string scriptFile = (folder / "other.visit").string();
        std::ofstream(settingsFile) << settings;
        std::ofstream(scriptFile) << script;
        const std::string expo = std::string(EXPO_BINARY_DIR) + "/src/expo";
        const std::string out = m_output.string();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(expo.c_str(), expo.c_str(), "run", "--fast", "--settings", settingsFile.c_str(), "--script",
                  scriptFile.c_str(), "--log-level", "warning", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~OtherVisitor() { Stop(); }
    OtherVisitor(const OtherVisitor&) = delete;
    OtherVisitor& operator=(const OtherVisitor&) = delete;

    std::string Output() const {
        std::ifstream file(m_output);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Until the output holds the fragment, at most `limit` of real time.
    bool WaitFor(const std::string& fragment, std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Output().find(fragment) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    std::filesystem::path m_output;
    pid_t m_pid = -1;
};

struct RealtimeVisit : E2e::VisitFixture {
    TestSupport::RealtimeServer service;

    void SetUp() override {
        if (const std::string why = TestSupport::RealtimeServer::Unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(service.Start()) << "the realtime service did not start";
        realtimeUrl = service.Url();
        StartPeers("1.0");
    }
    std::size_t Find(const std::string& fragment) const { return transcript.str().find(fragment); }
    Expo::Runner::RunResult More(const std::string& script) {
        return client->RunScript(Expo::Runner::ParseScript(script));
    }
    // Runs the client until done holds, at most `limit` of real time: for what another
    // process does, which no jump of the fast-forward clock brings nearer.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            client->engine().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The app time at the start of the first transcript line holding the fragment (-1: none).
    double TimeOf(const std::string& fragment) const {
        const std::string text = transcript.str();
        const std::size_t at = text.find(fragment);
        if (at == std::string::npos) {
            return -1;
        }
        const std::size_t line = text.rfind('\n', at);
        return std::stod(text.substr(line == std::string::npos ? 1 : line + 2));
    }
};

#define EXPECT_VISIT(visit) \
    ASSERT_TRUE((visit).ok) << "line " << (visit).line << ": " << (visit).reason << "\n" << transcript.str()

}  // namespace

// The first visitor is alone in the room; the second joins later and gets her buffered
// look with the replay, while she sees him come in and dress. Each shows the other's name
// plate and the look its owner chose.
TEST_F(RealtimeVisit, TwoVisitorsInOneRoomSeeEachOtherDressedAndNamed) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    options.config.socketTimeoutSeconds = 4;  // a retired room socket lingers half of it (see below)
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "set FemaleToggle on\ntap HairNext\ntap ShirtNext\n") +
                           "wait room within 20s\n",
                       std::move(options)));
    ASSERT_NE(Find("joined, 1 player"), std::string::npos) << transcript.str();

    std::filesystem::create_directories(folder.path / "other");
    OtherVisitor other(folder.path / "other", ClientSettingsText("1.0", "data"),
                       IntoTheExterior("01811000000", "set MaleToggle on\ntap BeardNext\ntap GlassNext\n") +
                           "wait room 2 within 30s\n"
                           "wait player \"Demo Visitor\" within 20s\n"
                           "dump\n"
                           "wait room 3 within 60s\n");  // stays until stopped
    EXPECT_VISIT(More("wait room 2 within 40s\nwait player \"Second Visitor\" within 20s\ndump\n"));
    EXPECT_NE(Find("player \"Second Visitor\" entered, 2 players"), std::string::npos) << transcript.str();
    EXPECT_NE(
        Find("name plate \"Second Visitor\", male avatar: hair 0, shirt 0, pant 0, shoe 0, beard 1, glass 1"),
        std::string::npos)
        << transcript.str();

    ASSERT_TRUE(other.WaitFor("dump (line", std::chrono::seconds(20))) << other.Output();
    ASSERT_TRUE(other.WaitFor("name plate \"Demo Visitor\"", std::chrono::seconds(5))) << other.Output();
    const std::string seen = other.Output();
    EXPECT_NE(seen.find("joined, 2 players"), std::string::npos) << seen;
    EXPECT_NE(seen.find("name plate \"Demo Visitor\", female avatar: hair 1, shirt 1"), std::string::npos)
        << seen;

    // He leaves: his avatar goes from her room.
    other.Stop();
    EXPECT_TRUE(RunUntil([&] { return Find("player \"Second Visitor\" left") != std::string::npos; },
                         std::chrono::seconds(10)));
    EXPECT_NE(Find("player \"Second Visitor\" left, 1 player"), std::string::npos) << transcript.str();
}

// The live count at the limit: the zone is entered alone, without a room, 2 s after the
// count came back (itself asked 2.5 s after the zone loaded).
TEST_F(RealtimeVisit, WithTheLiveCountAtTheLimitTheZoneIsEnteredAloneAfterTwoSeconds) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    options.config.maxCCU = 0;  // nobody counted yet, and already at the limit
    options.echoSteps = true;
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "") + "wait visible Joystick within 20s\ndump\n",
                       std::move(options)));
    EXPECT_EQ(Find("room \""), std::string::npos) << transcript.str();
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("Avatar at ("), std::string::npos) << transcript.str();
    const double loaded = TimeOf("scene added \"Exterior Scene\"");
    const double spawned = TimeOf("dump (line");
    ASSERT_GE(loaded, 0) << transcript.str();
    EXPECT_GE(spawned - loaded, 4.5) << transcript.str();
    EXPECT_LT(spawned - loaded, 8.0) << transcript.str();
}

// The service goes away mid-visit (killed, as a crash would): the disconnect popup with
// its message, and OK leads back to the lobby.
TEST_F(RealtimeVisit, StoppingTheServiceMidVisitShowsDisconnectedAndOkReturnsToTheLobby) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    // Leaving the world after the lost service waits for a retired room socket's I/O thread,
    // which lingers until its keep-alive ping (half this timeout): a short one keeps it brief.
    options.config.socketTimeoutSeconds = 4;
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "") + "wait room within 20s\nwait visible Joystick\n",
                       std::move(options)));
    service.Kill();
    ASSERT_TRUE(RunUntil([&] { return Find("popup \"Disconnected\"") != std::string::npos; },
                         std::chrono::seconds(15)))
        << transcript.str();
    EXPECT_NE(Find("popup \"Disconnected\": \"Server is not responding. Please try again later.\""),
              std::string::npos)
        << transcript.str();
    EXPECT_VISIT(More("wait popup Disconnected\npress\nwait scene \"Menu Scene\" within 10s\n"));
}

// Through a hall entrance into a hall's room and back with the lobby button: the rooms
// change on the real service, and no popup comes.
TEST_F(RealtimeVisit, TheLobbyButtonAndZoneChangesShowNoPopup) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    EXPECT_VISIT(Visit(E2e::kWorldHallAndBack, std::move(options)));
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exterior Scene"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exhibitor_Hall_0"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room left"), std::string::npos) << transcript.str();
}
