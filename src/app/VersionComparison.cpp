/*
 * Splits each version text into digit runs and compares them pairwise from the left, the first
 * differing pair deciding. Split does both the validation and the zero stripping, so IsVersionText
 * and CompareVersions accept the same texts and CompareComponent can rely on its output. The
 * pieces are views into the caller's text, which must outlive the comparison.
 */
#include "app/VersionComparison.h"

#include <vector>

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
namespace {

// Components as digit runs without leading zeros, so arbitrarily long numbers compare
// correctly (by length, then text) without overflowing.
bool Split(std::string_view version, std::vector<std::string_view>& out) {
    out.clear();
    if (version.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        // For the last component the length is npos, which substr takes as the rest of the text; a
        // trailing dot therefore yields an empty part and is rejected.
        std::string_view part = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) {
            return false;
        }
        for (char c : part) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        // Keeps the last digit, so "000" becomes "0" and equals a missing component.
        while (part.size() > 1 && part.front() == '0') {
            part.remove_prefix(1);
        }
        out.push_back(part);
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

int CompareComponent(std::string_view a, std::string_view b) {
    // Valid only without leading zeros: "10" beats "9" by length, though it sorts before it as
    // text.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool IsVersionText(std::string_view version) {
    std::vector<std::string_view> parts;
    return Split(version, parts);
}

VersionComparison CompareVersions(std::string_view serverVersion, std::string_view appVersion) {
    std::vector<std::string_view> server;
    std::vector<std::string_view> app;
    if (!Split(serverVersion, server) || !Split(appVersion, app)) {
        return VersionComparison::Unreadable;
    }
    const std::size_t n = server.size() > app.size() ? server.size() : app.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view s = i < server.size() ? server[i] : std::string_view("0");
        const std::string_view a = i < app.size() ? app[i] : std::string_view("0");
        const int c = CompareComponent(s, a);
        if (c != 0) {
            return c > 0 ? VersionComparison::ServerNewer : VersionComparison::NotNewer;
        }
    }
    return VersionComparison::NotNewer;
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
