/*
 * Runs a real TCP listener on a background thread, so tests can see the exact bytes a client
 * sends. The constructor binds and listens before starting the thread, which makes a URL usable at
 * once. Run accepts a connection and hands it to Serve, which keeps it until the peer leaves, the
 * mode ends it or the destructor sets m_stop. Serve gathers bytes, cuts them into whole requests
 * with the help of RawRequest::Parse and stores the raw text in m_requests under m_mutex, from
 * which Requests copies it for the test thread.
 */
#include "raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Expo::Platform::Testing {

namespace {

std::string Lower(std::string text) {
    for (auto& c : text) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char
        // above 127 can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Strips blanks and tabs from both ends but keeps inner ones: " a b " has first = 1 and last = 3,
// so three characters remain, "a b". Text of blanks alone gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Returns a bound socket that is not yet listening; the caller must close it.
int BoundLoopbackSocket(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back, so parallel test
    // runs don't compete for a fixed number.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return; without it SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Mode mode) : m_mode(mode) {
    m_listen = BoundLoopbackSocket(&m_port);
    if (::listen(m_listen, 16) != 0) {
        ::close(m_listen);
        throw std::runtime_error("listen failed");
    }
    m_thread = std::thread([this] { Run(); });
}

RawHttpServer::~RawHttpServer() {
    // The order matters: the thread must have ended before the listening socket it polls is
    // closed. It notices the flag within one 50 ms poll timeout.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

std::string RawHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> RawHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawHttpServer::Run() {
    while (!m_stop) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        ++m_connections;
        Serve(fd);
        ::close(fd);
    }
}

void RawHttpServer::Serve(int fd) {
    std::string buffer;
    char chunk[65536];
    int answered = 0;
    while (!m_stop) {
        // Checked before any parsing, so the first bytes after a reply are enough to trigger the
        // reset, even half a request line. Only the text up to the first line break is recorded.
        if (m_mode == Mode::ResetAtSecond && answered > 0 && !buffer.empty()) {
            const linger reset{1, 0};  // closing with unread data and no linger sends a reset
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(buffer.substr(0, buffer.find("\r\n")));
            }
            return;
        }
        // Answer every complete request in the buffer.
        for (;;) {
            const auto headEnd = buffer.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                break;
            }
            const RawRequest head = RawRequest::Parse(buffer.substr(0, headEnd + 4));
            const auto lengths = head.ValuesOf("Content-Length");
            // A request without Content-Length counts as having no body.
            const std::size_t bodyLength =
                lengths.empty() ? 0 : std::strtoul(lengths[0].c_str(), nullptr, 10);
            // The body is still arriving: with headEnd = 50 and a length of 10, the buffer must
            // hold 64 bytes before the request is recorded.
            if (buffer.size() < headEnd + 4 + bodyLength) {
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(buffer.substr(0, headEnd + 4 + bodyLength));
            }
            buffer.erase(0, headEnd + 4 + bodyLength);
            if (m_mode == Mode::CloseWithoutReply) {
                return;
            }
            // The request stays recorded and the connection open, so the client is left waiting.
            if (m_mode == Mode::NeverReply) {
                continue;
            }
            if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")) {
                return;
            }
            ++answered;
        }
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

RawRequest RawRequest::Parse(const std::string& raw) {
    RawRequest request;
    const auto headEnd = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, headEnd);
    request.body = headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 4);
    std::size_t start = 0;
    bool first = true;
    // The last header line has no line break after it, so end becomes head.size() and start passes
    // it, which ends the loop.
    while (start <= head.size()) {
        auto end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        const std::string line = head.substr(start, end - start);
        if (first) {
            request.requestLine = line;
            first = false;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        }
        start = end + 2;
    }
    return request;
}

std::vector<std::string> RawRequest::ValuesOf(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [n, v] : headers) {
        if (Lower(n) == Lower(name)) {
            values.push_back(v);
        }
    }
    return values;
}

int ClosedLoopbackPort() {
    int port = 0;
    // Binding finds a free number, and since listen is never called, a connection to it has nobody
    // to accept it.
    const int fd = BoundLoopbackSocket(&port);
    ::close(fd);
    return port;
}

}  // namespace Expo::Platform::Testing
