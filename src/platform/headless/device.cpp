/*
 * Holds the program's picture of its device: keys and permission requests are queued until the
 * next frame, while shares, opened URLs and quit requests are recorded and passed to optional
 * hooks. BeginFrame must run once a frame, since it moves queued keys into the state GetKeyDown
 * reads and answers pending permission requests. Reachability comes from a forced value, from the
 * interface list when no target host is set, or else from a non-blocking TCP connect. That probe
 * spans several calls through one shared socket, m_probeFd, where a negative value means no
 * attempt is running.
 */
#include "platform/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Expo::Platform {
namespace {

bool HasNonLoopbackInterface() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // ifa_addr can be null for an interface without an address, so it is tested before its
        // family is read below.
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) ||
            !(it->ifa_flags & IFF_RUNNING)) {
            continue;
        }
        found = it->ifa_addr->sa_family == AF_INET || it->ifa_addr->sa_family == AF_INET6;
    }
    ::freeifaddrs(list);
    return found;
}

std::size_t Index(Permission p) {
    return static_cast<std::size_t>(p);
}

}  // namespace

Device::Device() = default;

Device::~Device() {
    CloseProbe();
}

void Device::ForceReachability(std::optional<bool> forced) {
    m_forced = forced;
}

// With m_probedOnce false the next unforced IsNetworkReachable call checks again at once; until
// then m_reachable keeps the old target's answer.
void Device::SetReachabilityTarget(std::string host, std::uint16_t port) {
    CloseProbe();
    m_probeHost = std::move(host);
    m_probePort = port;
    m_probeAddress.clear();
    m_probedOnce = false;
}

void Device::SetProbeInterval(std::chrono::milliseconds interval) {
    m_probeInterval = interval;
}

bool Device::IsNetworkReachable() {
    if (m_forced) {
        return *m_forced;
    }
    const auto now = std::chrono::steady_clock::now();
    const bool due = !m_probedOnce || now - m_lastProbe >= m_probeInterval;
    if (m_probeHost.empty()) {
        if (due) {
            m_reachable = HasNonLoopbackInterface();
            m_lastProbe = now;
            m_probedOnce = true;
        }
        return m_reachable;
    }
    // Collects the outcome of an attempt begun in an earlier call, without waiting. While it is
    // still pending, the last known answer is returned and no second attempt starts.
    PollProbe(0);
    if (m_probeFd < 0 && due) {
        StartProbe();
        // A short wait answers loopback and nearby hosts at once; slower ones
        // are picked up by a later call.
        PollProbe(m_probedOnce ? 5 : 50);
        // Set after the wait above, so the first probe of a target gets 50 ms and later ones 5 ms.
        m_probedOnce = true;
    }
    return m_reachable;
}

void Device::StartProbe() {
    m_lastProbe = std::chrono::steady_clock::now();
    m_probeStarted = m_lastProbe;
    // The first resolved address is kept as raw bytes for later probes, so the blocking name
    // lookup is repeated only once a failed or timed-out connect or a new target has cleared it.
    if (m_probeAddress.empty()) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(m_probePort);
        if (::getaddrinfo(m_probeHost.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
            m_reachable = false;
            return;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(found->ai_addr);
        m_probeAddress.assign(bytes, bytes + found->ai_addrlen);
        ::freeaddrinfo(found);
    }
    const auto* address = reinterpret_cast<const sockaddr*>(m_probeAddress.data());
    m_probeFd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_probeFd < 0) {
        m_reachable = false;
        return;
    }
    // EINPROGRESS, the usual outcome for a remote host, leaves the socket open for PollProbe and
    // m_reachable unchanged until the result is known.
    if (::connect(m_probeFd, address, static_cast<socklen_t>(m_probeAddress.size())) == 0) {
        m_reachable = true;
        CloseProbe();
    } else if (errno != EINPROGRESS) {
        m_reachable = false;
        m_probeAddress.clear();  // resolve again next time: the address may have moved
        CloseProbe();
    }
}

void Device::PollProbe(int waitMs) {
    if (m_probeFd < 0) {
        return;
    }
    pollfd p{m_probeFd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        // The socket turns ready when the connect has ended either way, so SO_ERROR has to tell
        // success (0) from failure.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(m_probeFd, SOL_SOCKET, SO_ERROR, &error, &len);
        m_reachable = error == 0;
        if (!m_reachable) {
            m_probeAddress.clear();
        }
        CloseProbe();
    } else if (std::chrono::steady_clock::now() - m_probeStarted >= m_probeTimeout) {
        m_reachable = false;
        m_probeAddress.clear();
        CloseProbe();
    }
}

void Device::CloseProbe() {
    if (m_probeFd >= 0) {
        ::close(m_probeFd);
        // The reset makes a second call do nothing and lets IsNetworkReachable start the next
        // attempt.
        m_probeFd = -1;
    }
}

void Device::OpenUrl(const std::string& url) {
    m_openedUrls.push_back(url);
    if (onOpenUrl) {
        onOpenUrl(url);
    }
}

void Device::Quit() {
    m_quitRequested = true;
    if (onQuit) {
        onQuit();
    }
}

void Device::PressBackKey() {
    m_backQueued = true;
}

void Device::PressKey(char key) {
    m_keysQueued.push_back(key);
}

bool Device::GetKeyDown(char key) const {
    return m_keysDown.find(key) != std::string::npos;
}

void Device::BeginFrame() {
    m_backDown = m_backQueued;
    m_backQueued = false;
    // Keys queued during one frame are down for the next frame only: the swap replaces the
    // previous keys, which are then cleared out of the queue.
    m_keysDown.swap(m_keysQueued);
    m_keysQueued.clear();
    // Answers are taken out first: a callback may ask again, for the next frame.
    std::vector<PendingRequest> pending;
    pending.swap(m_pending);
    for (PendingRequest& request : pending) {
        // A grant sticks until RevokePermission; without one, each request is decided by the
        // answer set at that moment.
        const bool granted = m_granted[Index(request.permission)] || m_answers[Index(request.permission)];
        m_granted[Index(request.permission)] = granted;
        if (request.callback) {
            request.callback(granted);
        }
    }
}

bool Device::HasPermission(Permission p) const {
    return m_granted[Index(p)];
}

void Device::RequestPermission(Permission p, std::function<void(bool)> callback) {
    m_pending.push_back({p, std::move(callback)});
}

void Device::SetPermissionAnswer(Permission p, bool grant) {
    m_answers[Index(p)] = grant;
}

void Device::RevokePermission(Permission p) {
    m_granted[Index(p)] = false;
}

void Device::ShareText(const std::string& text) {
    m_shares.push_back({text, ""});
    if (onShare) {
        const Share shared = m_shares.back();  // the hook may share again
        onShare(shared);
    }
}

void Device::ShareFile(const std::string& filePath, const std::string& text) {
    m_shares.push_back({text, filePath});
    if (onShare) {
        const Share shared = m_shares.back();  // the hook may share again
        onShare(shared);
    }
}

}  // namespace Expo::Platform
