// The expo-services executable: it prints where it listens, keeps its state in
// the data folder, refuses to start without credentials and stops on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "service_test_support.h"

using namespace ServiceTests;

namespace {

namespace fs = std::filesystem;
// Runs the real executable as a child process and judges it from outside: by its output, its exit
// status, the files it leaves and its HTTP answers. A typical test starts a Launched, waits for
// the first output line, takes the port from it with PortFrom and talks to that port through a
// TestClient. It then sends a signal, waits for the exit and only after that reads standard error,
// so that the log is complete. The Launcher fixture provides a data folder path that is removed
// before and after each test.
const std::string kLauncher = std::string(EXPO_BINARY_DIR) + "/services/expo-services";

// A child process with its standard output and error read through pipes.
class Launched {
public:
    // The arguments are taken by value because execv wants writable char pointers, and a.data()
    // points into this copy.
    explicit Launched(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kLauncher.c_str()));
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(kLauncher.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // inherited from the test process, and WaitExit then reports 127.
            _exit(127);
        }
        // The parent must give up its write ends. While it held them, read would never report end
        // of file after the child's exit, and ReadLines would wait for its full deadline.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    // A failed ASSERT can leave a test with the child still running, so it is killed and reaped
    // here. Once WaitExit has reaped it, the process id may belong to another process and must not
    // be signalled.
    ~Launched() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
        close(m_err);
    }

    // Reads standard output until it holds `lines` lines or the deadline passes.
    std::string ReadLines(int lines, std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::count(m_stdout.begin(), m_stdout.end(), '\n') < lines &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            // Waits at most 100 ms at a time, so the deadline is still checked when the child
            // prints nothing.
            if (poll(&p, 1, 100) > 0) {
                char buf[512];
                ssize_t n = read(m_out, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                m_stdout.append(buf, static_cast<std::size_t>(n));
            }
        }
        // Returns all output since the start, not just the new part. It can hold more lines than
        // asked for, as a read takes up to 512 bytes, or fewer after end of file or the deadline.
        return m_stdout;
    }

    // Waits for the exit, boundedly; -1 when it did not exit in time.
    int WaitExit(std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // Death by a signal is reported as 128 plus its number, so an unhandled SIGTERM
                // (15) gives 143. Tests that expect 0 therefore prove an orderly stop.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Takes what is in the pipe now without waiting, and each byte is returned once, so a second
    // call does not repeat the first. After the child's exit, poll still reports the closed pipe,
    // read returns 0 and the loop ends.
    std::string Stderr() {
        std::string all;
        char buf[4096];
        pollfd p{m_err, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            ssize_t n = read(m_err, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            all.append(buf, static_cast<std::size_t>(n));
        }
        return all;
    }

    void Signal(int sig) { kill(m_pid, sig); }

private:
    pid_t m_pid = -1;
    int m_out = -1, m_err = -1;
    bool m_exited = false;
    std::string m_stdout;
};

// Returns 0 when the line is absent, which callers reject with a check for a port above 0. The
// newline in the pattern keeps a half-read number from matching: "...:81" is not taken while the
// rest of 8123 is still to come.
int PortFrom(const std::string& output) {
    std::smatch m;
    static const std::regex re("exhibition http://127\\.0\\.0\\.1:(\\d+)\n");
    return std::regex_search(output, m, re) ? std::stoi(m[1]) : 0;
}

class Launcher : public ::testing::Test {
protected:
    fs::path dataDir;
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // The folder is only named here, not created, so tests that put files in it create it
        // first.
        dataDir = fs::temp_directory_path() / ("expo-services-test-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
};

TEST_F(Launcher, ServesUntilSigtermAndKeepsItsStateInTheDataFolder) {
    std::string registeredEmail = "kept@example.org";
    // The process lives inside the loop body, so the first one is gone before the second starts,
    // and the data folder is all that links the two runs.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Launched p({"--token-user", kAppUser, "--token-password", kAppPassword, "--data-dir",
                    dataDir.string(), "--without-chat", "--log-level", "info"});
        std::string out = p.ReadLines(1);
        int port = PortFrom(out);
        // The streamed message is evaluated only when the check fails, so calling Stderr() here
        // does not take log text away from the checks further down.
        ASSERT_GT(port, 0) << "stdout: " << out << "\nstderr: " << p.Stderr();
        TestClient client(port);
        auto token =
            client.PostEmpty("/api/token", Basic(kAppUser, kAppPassword)).json()["data"]["access_token"];
        ASSERT_TRUE(token.is_string());
        Json otp =
            client.PostForm("/api/auth/register/otp", {{"email", registeredEmail}}, Bearer(token)).json();
        // The first run registers the address; the second finds it already taken.
        EXPECT_EQ(otp["statusCode"], run == 0 ? 800200 : 800300) << otp.dump();
        // Only the first run completes the registration: the code is read from the outbox, then
        // sent with the token from the first answer to both the validate and the submit step.
        if (run == 0) {
            std::string code = client.Get("/dev/outbox?email=" + registeredEmail).json()["data"][0]["code"];
            std::string t = otp["data"]["token"];
            client.PostForm("/api/auth/register/otp/validate", {{"otp_code", code}, {"token", t}},
                            Bearer(token));
            Json done = client
                            .PostForm("/api/auth/register/submit",
                                      {{"token", t}, {"otp_code", code}, {"name", "Kept"}, {"age", "33"}},
                                      Bearer(token))
                            .json();
            ASSERT_EQ(done["statusCode"], 800200) << done.dump();
        }
        p.Signal(SIGTERM);
        EXPECT_EQ(p.WaitExit(), 0);
        std::string log = p.Stderr();
        EXPECT_NE(log.find("exhibition POST /api/token 200 "), std::string::npos) << log;
        // A refusal inside an HTTP 200 shows its envelope status; a success shows none.
        const std::string otpLine = "exhibition POST /api/auth/register/otp 200";
        // The space after 200 is what tells the two forms apart: in the first run it is followed
        // directly by the rest of the line, in the second by the status in brackets.
        EXPECT_NE(log.find(run == 0 ? otpLine + " " : otpLine + " (800300) "), std::string::npos) << log;
        // The access token itself must not appear in the log.
        EXPECT_EQ(log.find(token.get<std::string>()), std::string::npos);
        EXPECT_TRUE(fs::exists(dataDir / "expo.db"));
    }
}

// Usage and settings errors end with status 2 and say what to change, like the client.
TEST_F(Launcher, RefusesUsageAndSettingsErrorsWithStatusTwo) {
    fs::create_directories(dataDir);
    const std::string file = (dataDir / "file").string();
    // The temporary stream closes at the end of this statement, so the file is complete. Being a
    // regular file, it cannot have a subfolder, which the last case uses to make the data folder
    // impossible to create.
    std::ofstream(file) << "{}";
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> fragments;  // all in standard error
    };
    // Each case has to fail at startup. For example, 70000 is above 65535, the highest port
    // number, and an empty value is refused separately from a path that does not exist.
    const Case cases[] = {
        {{"--without-chat"},
         {"token credentials are missing", "token_username", "token_password", "--token-user",
          "--token-password"}},
        {{"--without-chat", "--without-exhibition"}, {"nothing to run"}},
        {{"--bogus"}, {"--bogus"}},
        {{"--chat-port", "70000"}, {"--chat-port"}},
        {{"--data-dir", ""}, {"--data-dir needs a non-empty value"}},
        {{"--settings", ""}, {"--settings needs a non-empty value"}},
        {{"--settings", dataDir.string()}, {"is a directory"}},
        {{"--settings", "/dev/zero"}, {"not a regular file"}},
        {{"--settings", (dataDir / "none.json").string()}, {"does not exist"}},
        {{"--token-user", "a", "--token-password", "b", "--data-dir", file + "/sub"}, {"data folder"}},
    };
    for (const Case& c : cases) {
        Launched p(c.args);
        EXPECT_EQ(p.WaitExit(), 2) << c.args.front();
        const std::string err = p.Stderr();
        for (const char* fragment : c.fragments) {
            EXPECT_NE(err.find(fragment), std::string::npos) << c.args.front() << ": " << err;
        }
    }
}

TEST_F(Launcher, HelpListsEveryPeer) {
    Launched p({"--help"});
    // Thirty is a limit for reading, not a length the help must have: when the text is shorter,
    // the child's exit closes the pipe and ends the read.
    const std::string out = p.ReadLines(30, std::chrono::seconds(10));
    EXPECT_EQ(p.WaitExit(), 0);
    for (const char* peer : {"exhibition ", "push ", "chat ", "--token-user", "token_username"}) {
        EXPECT_NE(out.find(peer), std::string::npos) << peer << "\n" << out;
    }
}

TEST_F(Launcher, CreatesAMissingDataFolderAndSaysSo) {
    // Three levels are missing, since SetUp has removed dataDir itself, so the parents have to be
    // created as well.
    const fs::path nested = dataDir / "a" / "b";
    Launched p({"--token-user", "app", "--token-password", "pw", "--without-chat", "--without-push",
                "--data-dir", nested.string()});
    // The printed address shows that startup got as far as listening, so the folder can be checked
    // right after it.
    ASSERT_GT(PortFrom(p.ReadLines(1)), 0) << p.Stderr();
    EXPECT_TRUE(fs::is_directory(nested));
    p.Signal(SIGTERM);
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_NE(p.Stderr().find("created the data folder " + nested.string()), std::string::npos);
}

TEST_F(Launcher, ReadsCredentialsFromASettingsFile) {
    fs::create_directories(dataDir);
    fs::path settings = dataDir / "settings.json";
    // The stream is a temporary and closes here, so the settings are fully written before the
    // child reads them.
    std::ofstream(settings)
        << R"({"exhibition": {"token_username": "file-app", "token_password": "file-secret",
                                  "app_version": {"android_version": "9.9"}}})";
    // No credentials are given as arguments, so a token can be issued only if the ones in the file
    // were read. The version 9.9 checked below shows that nested settings reach the service too.
    Launched p({"--settings", settings.string(), "--without-chat"});
    int port = PortFrom(p.ReadLines(1));
    ASSERT_GT(port, 0) << p.Stderr();
    TestClient client(port);
    auto token =
        client.PostEmpty("/api/token", Basic("file-app", "file-secret")).json()["data"]["access_token"];
    ASSERT_TRUE(token.is_string());
    EXPECT_EQ(client.Get("/api/current-app-version", Bearer(token)).json()["data"]["android_version"], "9.9");
    // SIGINT has to end in the same orderly way as SIGTERM; without handling, the result would be
    // 130.
    p.Signal(SIGINT);
    EXPECT_EQ(p.WaitExit(), 0);
}

}  // namespace
