// A second visitor for end-to-end visits of the shared world: the expo executable as a
// process of its own on the same peers, driven by its own visitor script.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace E2e {

// Signs in with a sample account, dresses, plays into the lobby and enters the exterior.
inline std::string IntoTheExterior(const std::string& phone, const std::string& dress) {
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

}  // namespace E2e
