// Injected failures per route, for the client's failure tests. Safe to use from
// every server thread.
#pragma once

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "exhibition/settings.h"

namespace Expo::Services::Exhibition {

class FaultRegistry {
public:
    void Set(const FaultSpec& fault);     // Replaces any fault on the same route and method.
    void Clear(std::string_view route);   // Removes the faults of a route; an empty route removes all.
    std::vector<FaultSpec> List() const;  // Current faults, in the order they were set.
    // The fault for a request, exact routes before prefixes and longer prefixes first; counts one use.
    std::optional<FaultSpec> Take(std::string_view method, std::string_view path);

private:
    mutable std::mutex m_mutex;
    std::vector<FaultSpec> m_faults;
};

}  // namespace Expo::Services::Exhibition
