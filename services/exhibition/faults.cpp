/*
 * Picks the fault that best fits a request's method and path and keeps count of its uses. One
 * mutex guards the list shared by Set, Clear, List and Take. Take rates the entries with Score,
 * and a fault whose uses run out leaves the list.
 */
#include "exhibition/faults.h"

#include <strings.h>
#include <algorithm>

namespace Expo::Services::Exhibition {
namespace {

// 0 when the fault does not apply; otherwise higher for a more specific route.
std::size_t Score(const FaultSpec& f, std::string_view method, std::string_view path) {
    if (!f.method.empty() && (f.method.size() != method.size() ||
                              strncasecmp(f.method.data(), method.data(), method.size()) != 0)) {
        return 0;
    }
    std::string_view route = f.route;
    if (!route.empty() && route.back() == '*') {
        route.remove_suffix(1);
        return path.substr(0, route.size()) == route ? route.size() + 1 : 0;
    }
    return route == path ? std::string_view::npos : 0;
}

}  // namespace

void FaultRegistry::Set(const FaultSpec& fault) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_faults,
                  [&](const FaultSpec& f) { return f.route == fault.route && f.method == fault.method; });
    m_faults.push_back(fault);
}

void FaultRegistry::Clear(std::string_view route) {
    std::lock_guard lock(m_mutex);
    if (route.empty()) {
        m_faults.clear();
    } else {
        std::erase_if(m_faults, [&](const FaultSpec& f) { return f.route == route; });
    }
}

std::vector<FaultSpec> FaultRegistry::List() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

std::optional<FaultSpec> FaultRegistry::Take(std::string_view method, std::string_view path) {
    std::lock_guard lock(m_mutex);
    auto best = m_faults.end();
    std::size_t bestScore = 0;
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        std::size_t s = Score(*it, method, path);
        // Strictly greater, so on equal scores the fault set earlier wins.
        if (s > bestScore) {
            best = it;
            bestScore = s;
        }
    }
    if (best == m_faults.end()) {
        return std::nullopt;
    }
    ++best->hits;
    // Copied before the erase invalidates the iterator; the copy includes this hit but still has
    // the old times. A fault with times 0 never runs out.
    FaultSpec taken = *best;
    if (best->times > 0 && --best->times == 0) {
        m_faults.erase(best);
    }
    return taken;
}

}  // namespace Expo::Services::Exhibition
