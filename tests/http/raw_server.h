// A loopback HTTP/1.1 server that records each request exactly as it arrived
// (header order included) and answers with one canned reply. It serves one
// connection at a time and keeps it open between requests, so tests can also
// count connections.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Expo::Platform::Testing {

class RawHttpServer {
public:
    // ResetAtSecond answers the first request of each connection and resets the connection as
    // soon as the next one starts to arrive, as a server does that drops an idle connection
    // just as a client reuses it for a large upload.
    enum class Mode { Reply, CloseWithoutReply, NeverReply, ResetAtSecond };

    explicit RawHttpServer(Mode mode = Mode::Reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string Url(const std::string& path) const;    // "http://127.0.0.1:<port>" + path.
    std::vector<std::string> Requests() const;         // Request heads and bodies as received.
    int Connections() const { return m_connections; }  // Connections accepted so far.

private:
    void Run();
    void Serve(int fd);

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// One raw request split up: the request line, the header lines in order, and the body.
struct RawRequest {
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    static RawRequest Parse(const std::string& raw);
    std::vector<std::string> ValuesOf(const std::string& name) const;  // Any case.
};

// A port on loopback that nothing listens on.
int ClosedLoopbackPort();

}  // namespace Expo::Platform::Testing
