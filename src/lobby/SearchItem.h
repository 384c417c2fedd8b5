// One directory entry: the company's name, its contact's name and web host; a tap
// chooses the exhibitor for the next hall and asks for confirmation.
#pragma once

#include <optional>
#include <string>

#include "lobby/ExhibitorResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class SearchItem : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> exhibitorNameText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> exhibitorInfoText;
    Events::ExhibitorResponseData exhibitorData;

    void ShowConfirmationPopup();  // Bound to its own button.

    // The info text: the name, a line break and the website, reduced to its host for an
    // "http:" or "https:" address; nothing for such an address that does not parse.
    static std::optional<std::string> InfoText(const std::string& name, const std::string& website);
    // The host of an "http:" or "https:" address, lower-cased; nothing when it does not parse.
    static std::optional<std::string> HostOf(const std::string& address);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Expo::Platform::Subscription m_button;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
