// The realtime service (node and the services/realtime package) as a child
// process on a free loopback port, for tests that talk to the real engine.
// The package folder comes from EXPO_REALTIME_DIR (environment, else the
// compile definition); without its node modules the tests using it skip.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class RealtimeServer {
public:
    static std::string PackageDir() {
        if (const char* env = std::getenv("EXPO_REALTIME_DIR"); env != nullptr && *env != '\0') {
            return env;
        }
#ifdef EXPO_REALTIME_DIR
        return EXPO_REALTIME_DIR;
#else
        return {};
#endif
    }

    // Why the service cannot run here (empty when it can).
    static std::string Unavailable() {
        const std::string dir = PackageDir();
        if (dir.empty() || !std::filesystem::exists(dir + "/node_modules/@colyseus/core")) {
            return "the realtime package's node modules are not installed (" + dir +
                   "/node_modules; scripts/setup runs npm ci)";
        }
        return {};
    }

    RealtimeServer() = default;
    ~RealtimeServer() {
        Kill();
    }
    RealtimeServer(const RealtimeServer&) = delete;
    RealtimeServer& operator=(const RealtimeServer&) = delete;

    // Starts the service and waits (bounded) until it prints its address; false on failure.
    bool Start(std::chrono::seconds limit = std::chrono::seconds(20)) {
        int out[2];
        if (pipe(out) != 0) {
            return false;
        }
        const std::string script = PackageDir() + "/server.js";
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no server behind
            dup2(out[1], 1);
            close(out[0]);
            std::vector<std::string> args = {"node",   script, "--host",      "127.0.0.1",
                                             "--port", "0",    "--log-level", "error"};
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp("node", argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        static const std::regex re("realtime listening on ([0-9.]+:[0-9]+)");
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[512];
                const ssize_t n = read(m_out, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                text.append(buf, static_cast<std::size_t>(n));
                std::smatch m;
                if (std::regex_search(text, m, re)) {
                    m_url = "http://" + m[1].str();
                    // Whatever it prints later is read and dropped: a full pipe would stall it.
                    m_drain = std::thread([fd = m_out] {
                        char sink[4096];
                        while (read(fd, sink, sizeof sink) > 0) {
                        }
                    });
                    return true;
                }
            }
        }
        Kill();
        return false;
    }

    const std::string& Url() const {
        return m_url;
    }  // http://127.0.0.1:PORT

    // Ends the process at once, as a crash would (no room closes its connections first).
    void Kill() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_drain.joinable()) {
            m_drain.join();  // the pipe ended with the process
        }
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::thread m_drain;
    std::string m_url;
};

}  // namespace TestSupport
