// The realtime service (a Node program under services/realtime) started as child processes of
// the launcher: one process, or several sharing a Redis that is started for them.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace Expo::Services::Realtime {

struct RealtimeLaunchOptions {
    std::string host = "127.0.0.1";
    int port = 0;       // port of the first process, the next ones count up from it; 0: free ports
    int processes = 1;  // more than one: a Redis is started and shared by all of them
    std::string logLevel = "info";
    std::string serviceDir;  // the Node package; empty: the one in this source tree
    std::chrono::seconds startTimeout{20};
};

// Adds --realtime-port, --realtime-processes and --no-realtime to a command line.
void AddRealtimeOptions(CLI::App& app, RealtimeLaunchOptions& options, bool& disabled);

class RealtimeLaunch {
public:
    explicit RealtimeLaunch(RealtimeLaunchOptions options);
    ~RealtimeLaunch();  // Stops whatever runs.
    RealtimeLaunch(const RealtimeLaunch&) = delete;
    RealtimeLaunch& operator=(const RealtimeLaunch&) = delete;

    // Starts Redis when needed, then every process, and waits until each accepts connections.
    // Returns their addresses ("ws://HOST:PORT"). Throws std::runtime_error (after stopping what
    // it had started) when node, the package or redis-server is missing or a process fails.
    std::vector<std::string> Start();
    // Sends SIGTERM to the processes, then to Redis, each given a few seconds before SIGKILL.
    // Returns true when every process exited on its own with status 0.
    bool Stop();
    std::vector<int> Ports() const;  // The processes' bound ports, in start order.
    std::string RedisUrl() const;    // "redis://127.0.0.1:PORT" while one runs, else empty.

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Services::Realtime
