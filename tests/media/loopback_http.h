// A very small HTTP/1.1 server on a free loopback port for media tests: fixed
// routes, one connection at a time, "Connection: close", byte ranges for seeks.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace MediaTest {

// Construction already binds and listens, so Port() and Url() can be used before Start(). The
// routes are served by one thread, which Stop() or the destructor ends.
class LoopbackHttp {
public:
    struct Route {
        int status = 200;
        std::string contentType = "application/octet-stream";
        std::string body;
        bool hold = false;  // Answer only after Release() (or when the server stops).
    };

    LoopbackHttp() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Zeroed, so the port is 0, which asks the system to pick a free one. If binding or
        // listening fails, m_port stays 0 and a test can check for that.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_fd, 16) == 0) {
            // Reads back the port the system chose; it comes in network byte order.
            socklen_t len = sizeof addr;
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
        }
    }
    ~LoopbackHttp() { Stop(); }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // The server thread reads the map without a lock, so it must not change once that thread runs.
    void Add(const std::string& path, Route route) { m_routes[path] = std::move(route); }  // Before Start.
    // The socket is already listening, so a client that connects a little early waits in the
    // queue.
    void Start() {
        m_thread = std::thread([this] { Serve(); });
    }
    void Release() { m_released = true; }  // Lets held routes answer.
    // The flags come first: a handler waiting on a held route leaves its loop only through
    // m_released, and join() would otherwise not return. The socket is closed after the join
    // because the thread polls it. A second call finds nothing left to do.
    void Stop() {
        m_stop = true;
        m_released = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    std::uint16_t Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Requests() const { return m_requests; }  // Requests read so far.

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 ms timeout bounds how long a stop request goes unnoticed; a blocking accept
            // would hold up the join.
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // Answered on this same thread, so a held route also keeps later clients waiting.
            Handle(client);
            ::close(client);
        }
    }

    void Handle(int client) {
        std::string request;
        char buffer[4096];
        // Limits how long a client that sends no complete header can occupy the only thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                if (m_stop) {
                    return;
                }
                continue;
            }
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // Counted before the hold, so a test can see that a held request has arrived.
        ++m_requests;
        // The path lies between the first two spaces. In "GET /clip.mp4 HTTP/1.1" they are at 3
        // and 13, so the 9 characters from position 4 are taken.
        const std::size_t sp1 = request.find(' ');
        const std::size_t sp2 = request.find(' ', sp1 + 1);
        const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        auto it = m_routes.find(path);
        Route route = it != m_routes.end() ? it->second : Route{404, "text/plain", "not found", false};
        while (route.hold && !m_released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        std::size_t from = 0;
        const std::size_t rangeAt = request.find("Range: bytes=");
        int status = route.status;
        if (rangeAt != std::string::npos && status == 200) {
            // The prefix is 13 characters long and stoul stops at the dash, so "bytes=100-" gives
            // 100. With a body of 1000 bytes the answer carries 900 bytes marked 100-999/1000.
            from = std::stoul(request.substr(rangeAt + 13));
            // Starting at the very end gives an empty body, but substr throws for a start beyond
            // it.
            if (from > route.body.size()) {
                from = route.body.size();
            }
            status = 206;
        }
        const std::string body = route.body.substr(from);
        std::string head = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") + "\r\n";
        head += "Content-Type: " + route.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        head += "Accept-Ranges: bytes\r\n";
        if (status == 206) {
            head += "Content-Range: bytes " + std::to_string(from) + "-" +
                    std::to_string(route.body.empty() ? 0 : route.body.size() - 1) + "/" +
                    std::to_string(route.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        SendAll(client, head);
        SendAll(client, body);
    }

    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a signal that would end the test process; the rest is then
    // dropped, as a client may hang up early.
    static void SendAll(int client, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::map<std::string, Route> m_routes;
    std::thread m_thread;
    // Atomic because the test's thread sets the flags while the server thread polls them.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_requests{0};
};

}  // namespace MediaTest
