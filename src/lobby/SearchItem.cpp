/*
 * Fills one directory entry and handles its tap. Start writes the texts from exhibitorData, so the
 * data has to be assigned before Start runs. The website is cut down step by step: scheme, user
 * part, host, then port, and a failure at any step yields no text at all instead of a partial one.
 * A tap stores the choice in the shared holder first and then shows a confirmation view.
 */
#include "lobby/SearchItem.h"

#include <cctype>

#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;

namespace {

// A string shorter than the prefix compares unequal, so no length check is needed. Case matters:
// "HTTP:" does not match "http:".
bool StartsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Bytes from 0x80 up are accepted so that UTF-8 host names pass. The unsigned parameter keeps such
// bytes in the range isalnum accepts.
bool HostCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c >= 0x80;
}

}  // namespace

std::optional<std::string> SearchItem::HostOf(const std::string& address) {
    std::size_t start = 0;
    if (StartsWith(address, "http:")) {
        start = 5;
    } else if (StartsWith(address, "https:")) {
        start = 6;
    } else {
        return std::nullopt;
    }
    // The scheme matched, so start is at most the length and compare cannot throw; a bare "http:"
    // fails here.
    if (address.compare(start, 2, "//") != 0) {
        return std::nullopt;
    }
    start += 2;
    const std::size_t end = address.find_first_of("/?#", start);
    std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last '@' ends the user part, so an earlier one stays out of the host. "me@Shop:80"
    // becomes "Shop:80", which later splits into "Shop" and ":80".
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string host;
    // A bracketed host may contain colons, so the closing bracket ends it, not the first colon.
    // The brackets stay in the result and the text between them is not checked.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        authority.erase(0, close + 1);
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        authority.erase(0, colon == std::string::npos ? authority.size() : colon);
        for (unsigned char c : host) {
            if (!HostCharacter(c)) {
                return std::nullopt;
            }
        }
    }
    // A colon with no digits after it is accepted, so "Shop:" still gives "shop".
    if (!authority.empty()) {  // what is left is ":port"
        if (authority.front() != ':') {
            return std::nullopt;
        }
        for (std::size_t i = 1; i < authority.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(authority[i]))) {
                return std::nullopt;
            }
        }
    }
    if (host.empty() || host == "[]") {
        return std::nullopt;
    }
    for (char& c : host) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return host;
}

std::optional<std::string> SearchItem::InfoText(const std::string& name, const std::string& website) {
    if (StartsWith(website, "http:") || StartsWith(website, "https:")) {
        std::optional<std::string> host = HostOf(website);
        if (!host) {
            return std::nullopt;
        }
        return name + "\n" + *host;
    }
    // Any other website text, an empty one included, is appended unchanged.
    return name + "\n" + website;
}

void SearchItem::OnEnable() {
    if (UI::Button* button = gameObject().GetComponent<UI::Button>()) {
        m_button = button->onClick.Subscribe([this] { ShowConfirmationPopup(); });
    }
}

void SearchItem::OnDisable() {
    m_button.Reset();
}

void SearchItem::Start() {
    if (exhibitorNameText) {
        exhibitorNameText->SetText(exhibitorData.company_name);
    }
    // When the address does not parse, the text element keeps what it had.
    if (std::optional<std::string> info = InfoText(exhibitorData.name, exhibitorData.website);
        info && exhibitorInfoText) {
        exhibitorInfoText->SetText(*info);
    }
}

void SearchItem::ShowConfirmationPopup() {
    if (Events::ExhibitorInfoHolder* holder = Events::ExhibitorInfoHolder::Instance()) {
        holder->exhibitorSlug = exhibitorData.slug;
        holder->selectedStallName = exhibitorData.company_name;
        holder->categorySlug = exhibitorData.stall.stall_category.slug;
        holder->categorySlugForBaseScene = exhibitorData.stall.stall_category.slug;
    }
    // The world's view is used when there is no lobby hub. A hub without a confirmation view shows
    // nothing and does not fall back to it.
    if (Events::ReferenceManagerMenu* hub = Events::ReferenceManagerMenu::Instance()) {
        if (hub->exhibitorSelectionConfirmation) {
            hub->exhibitorSelectionConfirmation->Show();
        }
    } else if (auto* world = Multiplayer::MultiplayerReferenceManager::Instance();
               world != nullptr && world->exhibitorSelectionConfirmation) {
        world->exhibitorSelectionConfirmation->Show();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
