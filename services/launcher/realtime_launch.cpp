/*
 * Finds node and, for several processes, redis-server on PATH, spawns them one after another and
 * hands back a WebSocket address for each realtime process. RealtimeLaunch keeps its state in
 * Impl: the children, their ports and the Redis folder. Start brings Redis up first because its
 * address goes on the command line of every process, and one deadline covers the whole sequence.
 * StopAll undoes it in the opposite direction, processes before Redis, and serves Stop, the
 * destructor and a failed Start alike.
 */
#include "launcher/realtime_launch.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include "platform/log.h"

#ifndef EXPO_REALTIME_DIR
#error "EXPO_REALTIME_DIR names the realtime service's Node package"
#endif

namespace Expo::Services::Realtime {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// CLI11 keeps references to the bound variables and writes them during parse, so `options` and
// `disabled` must outlive `app`'s parsing. An option that is not given leaves its variable at the
// value it had.
void AddRealtimeOptions(CLI::App& app, RealtimeLaunchOptions& options, bool& disabled) {
    app.add_option("--realtime-port", options.port,
                   "Port of the realtime service (0 = a free port; with several processes, the first)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--realtime-processes", options.processes,
                   "Realtime processes sharing matchmaking (more than 1 starts a Redis for them)")
        ->check(CLI::Range(1, 16));
    app.add_flag("--no-realtime", disabled, "Do not start the realtime service");
}

namespace {

// The executable's full path from PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    // The `<=` gives a trailing colon its own round: for "/bin:" the second round starts at 5, the
    // length of the string, and reads an empty entry. An empty entry stands for the current
    // directory.
    while (start <= rest.size()) {
        std::size_t end = rest.find(':', start);
        std::string dir = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        // A directory passes the X_OK test too, since for directories that bit means search
        // permission, so it is ruled out separately.
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) {
            return candidate.string();
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// A free loopback port at the time of asking (Redis cannot report the one it took).
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is bound with port 0, so the kernel picks a port and getsockname reads back
    // which one. Closing the socket releases the port again for Redis to bind.
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    if (port == 0) {
        throw std::runtime_error("no free port for Redis");
    }
    return port;
}

// True when a server on the loopback port answers an inline PING with "+PONG" within half a
// second. A refused connection just gives false, so StartRedis can call this repeatedly while
// Redis is still starting.
bool RedisAnswers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && write(fd, "PING\r\n", 6) == 6) {
        pollfd p{fd, POLLIN, 0};
        char reply[16] = {};
        // At least 5 bytes must arrive before the comparison; the full reply "+PONG\r\n" has 7,
        // and the buffer takes up to 15.
        ok = poll(&p, 1, 500) > 0 && read(fd, reply, sizeof reply - 1) >= 5 &&
             std::string(reply, 5) == "+PONG";
    }
    close(fd);
    return ok;
}

// One spawned process. `pid` is positive while it has not been reaped and -1 afterwards, so no
// signal goes to a process id that the system may have given to something else. `status` means
// something only once the child has been reaped.
struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its standard output, kept open so its writes never fail
    int status = -1;
    std::string name;
};

// Starts `argv` in a process group of its own (the terminal's Ctrl-C reaches only the launcher,
// which then stops the children in order), ended by the kernel if the launcher dies, with the
// stop signals unblocked (the launcher blocks them for its sigwait) and only fds 0-2 open.
Child Spawn(const std::string& name, const std::vector<std::string>& args, bool captureOut) {
    // The pointers borrow the strings in `args`, which stay alive until execv has copied them. The
    // array is built before fork because the launcher may already run server threads, and a forked
    // child of such a process should not allocate memory.
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (captureOut && pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed for " + name);
    }
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed for " + name);
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the launcher died between fork and prctl, the death signal would never come. A
        // changed parent id reveals that case, and the child leaves at once.
        if (getppid() != parent) {
            _exit(127);
        }
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        if (captureOut) {
            // The duplicate on descriptor 1 does not inherit close-on-exec, so it survives execv
            // while the pipe's original descriptors are closed.
            dup2(pipeFds[1], 1);
        } else {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
        }
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        // Reached only when execv fails; the launcher then sees exit status 127. _exit skips the
        // exit handlers and stream buffers copied from the parent.
        _exit(127);
    }
    Child child;
    child.pid = pid;
    child.name = name;
    if (captureOut) {
        // The launcher must drop its copy of the write end, or the pipe would never report end of
        // file after the child has gone.
        close(pipeFds[1]);
        child.out = pipeFds[0];
    }
    return child;
}

// Checks without blocking, and reaps the child if it has ended. The status follows the shell's
// convention: an exit code stays as it is, and death by a signal gives 128 plus its number, so
// SIGTERM (15) becomes 143. Once reaped, further calls return true and leave `status` alone.
bool Exited(Child& child) {
    if (child.pid <= 0) {
        return true;
    }
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
        child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        child.pid = -1;
        return true;
    }
    return false;
}

// SIGTERM, a bounded wait, then SIGKILL. True when it exited on its own with status 0.
bool StopChild(Child& child, std::chrono::seconds grace) {
    // A child that was reaped earlier is not signalled; its recorded status still decides the
    // result.
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        const auto deadline = Clock::now() + grace;
        while (!Exited(child) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!Exited(child)) {
            Expo::Platform::Log::Warning("expo-services: " + child.name + " did not stop in time; killed");
            kill(child.pid, SIGKILL);
            int status = 0;
            // SIGKILL cannot be caught or ignored, so this wait has no time limit of its own. It
            // reaps the child so that no zombie is left.
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            child.status = 128 + SIGKILL;
        }
    }
    if (child.out >= 0) {
        close(child.out);
        child.out = -1;
    }
    return child.status == 0;
}

// Reads the child's standard output until it prints its listening line; returns the port.
int WaitListening(Child& child, Clock::time_point deadline) {
    static const std::regex listening("realtime listening on (\\S+):(\\d+)\n");
    std::string seen;
    while (Clock::now() < deadline) {
        std::smatch m;
        if (std::regex_search(seen, m, listening)) {
            return std::stoi(m[2]);
        }
        // The 100 ms limit lets the loop notice an exit or the deadline even when the child prints
        // nothing.
        pollfd p{child.out, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buf[512];
            ssize_t n = read(child.out, buf, sizeof buf);
            if (n > 0) {
                seen.append(buf, static_cast<std::size_t>(n));
                // Output is searched before the exit check, so a line already read counts even if
                // the child ends right after it.
                continue;
            }
        }
        if (Exited(child)) {
            throw std::runtime_error(child.name + " exited with status " + std::to_string(child.status) +
                                     " before listening (see its log above)");
        }
    }
    throw std::runtime_error(child.name + " did not start listening in time");
}

std::string ShownHost(const std::string& host) {
    if (host == "0.0.0.0" || host.empty()) {
        return "127.0.0.1";
    }
    if (host.find(':') != std::string::npos) {
        return host == "::" ? "[::1]" : "[" + host + "]";
    }
    return host;
}

}  // namespace

struct RealtimeLaunch::Impl {
    RealtimeLaunchOptions options;
    std::vector<Child> processes;
    std::vector<int> ports;
    Child redis;
    int redisPort = 0;
    fs::path redisDir;

    // Also runs on a partly started set, since Start calls it on failure, and it can be repeated:
    // everything is reset, so a second call finds nothing to stop and returns true.
    bool StopAll() {
        bool clean = true;
        for (auto& p : processes) {
            // StopChild stands on the left of `&&` so that it runs for each process even after an
            // earlier one has failed. The processes are stopped one at a time, each with up to 10
            // seconds.
            clean = StopChild(p, std::chrono::seconds(10)) && clean;
        }
        processes.clear();
        ports.clear();
        if (redis.pid > 0) {
            clean = StopChild(redis, std::chrono::seconds(5)) && clean;
        }
        redis = Child{};
        redisPort = 0;
        if (!redisDir.empty()) {
            // Removing the folder is best effort; an error neither throws nor changes the result.
            // Redis has stopped by now and no longer writes its log there.
            std::error_code ignored;
            fs::remove_all(redisDir, ignored);
            redisDir.clear();
        }
        return clean;
    }

    // Returns once Redis answers a PING, so the realtime processes started next can connect to it.
    // On a throw the caller has to run StopAll, which stops the child and deletes the folder.
    void StartRedis(const Clock::time_point deadline) {
        const std::string server = FindOnPath("redis-server");
        if (server.empty()) {
            throw std::runtime_error(
                "redis-server is not on PATH (needed for more than one realtime process)");
        }
        std::string pattern = (fs::temp_directory_path() / "expo-realtime-redis-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so `pattern` holds the real folder name
        // afterwards. `redisDir` is set only then, which keeps StopAll from removing a folder that
        // was not created here.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for Redis");
        }
        redisDir = pattern;
        redisPort = FreePort();
        redis = Spawn(
            "redis-server",
            {server, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly",
             "no", "--dir", redisDir.string(), "--logfile", (redisDir / "redis.log").string()},
            false);
        while (!RedisAnswers(redisPort)) {
            if (Exited(redis)) {
                throw std::runtime_error("redis-server exited with status " + std::to_string(redis.status));
            }
            if (Clock::now() > deadline) {
                throw std::runtime_error("redis-server did not answer in time");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
};

RealtimeLaunch::RealtimeLaunch(RealtimeLaunchOptions options) : m_impl(std::make_unique<Impl>()) {
    if (options.serviceDir.empty()) {
        options.serviceDir = EXPO_REALTIME_DIR;
    }
    m_impl->options = std::move(options);
}

RealtimeLaunch::~RealtimeLaunch() {
    m_impl->StopAll();
}

std::vector<std::string> RealtimeLaunch::Start() {
    const auto& o = m_impl->options;
    const fs::path script = fs::path(o.serviceDir) / "server.js";
    try {
        const std::string node = FindOnPath("node");
        if (node.empty()) {
            throw std::runtime_error("node is not on PATH (the realtime service needs Node.js 20)");
        }
        if (!fs::exists(script)) {
            throw std::runtime_error("the realtime service is missing: " + script.string());
        }
        if (!fs::exists(fs::path(o.serviceDir) / "node_modules" / "@colyseus" / "core")) {
            throw std::runtime_error("the realtime service's node modules are missing in " + o.serviceDir +
                                     ": run scripts/setup");
        }
        // One deadline for Redis and all processes together: with the default of 20 seconds, a
        // Redis that takes 5 leaves 15 for the rest.
        const auto deadline = Clock::now() + o.startTimeout;
        if (o.processes > 1) {
            m_impl->StartRedis(deadline);
        }
        std::vector<std::string> urls;
        for (int i = 0; i < o.processes; ++i) {
            std::vector<std::string> args = {node,          script.string(),
                                             "--host",      o.host,
                                             "--port",      std::to_string(o.port == 0 ? 0 : o.port + i),
                                             "--log-level", o.logLevel};
            if (m_impl->redisPort != 0) {
                args.push_back("--redis");
                args.push_back(RedisUrl());
            }
            const std::string name = "realtime process " + std::to_string(i + 1);
            // The child is stored before the wait, so if WaitListening throws, the StopAll below
            // finds and stops it.
            m_impl->processes.push_back(Spawn(name, args, true));
            const int port = WaitListening(m_impl->processes.back(), deadline);
            m_impl->ports.push_back(port);
            urls.push_back("ws://" + ShownHost(o.host) + ":" + std::to_string(port));
        }
        return urls;
    } catch (...) {
        m_impl->StopAll();
        throw;
    }
}

bool RealtimeLaunch::Stop() {
    return m_impl->StopAll();
}

std::vector<int> RealtimeLaunch::Ports() const {
    return m_impl->ports;
}

std::string RealtimeLaunch::RedisUrl() const {
    return m_impl->redisPort == 0 ? std::string() : "redis://127.0.0.1:" + std::to_string(m_impl->redisPort);
}

}  // namespace Expo::Services::Realtime
