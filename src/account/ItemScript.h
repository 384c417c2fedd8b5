// One entry of the country list: a toggle showing a country code, its dialling code
// and its flag. Turning it on selects the country; turning it off closes the list.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Auth_Scene {
class ReferenceManagerAuthScene;
}

namespace Zelvo::Project::Scripts::Menu_Scene {

class CountryCode;

class ItemScript : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> countryCodeText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> dialCodeText;
    Expo::Platform::Ref<Expo::Platform::UI::Image> flagImage;
    Expo::Platform::Ref<CountryCode> countryCodeScript;
    std::string countryCode;
    std::string dialCode;

    void ChangeText(bool isOn);

    // The flag picture's address, or "" when the code could change the path.
    static std::string FlagUrl(const std::string& baseUrl, const std::string& code);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Expo::Platform::Ref<Auth_Scene::ReferenceManagerAuthScene> m_referenceManager;
    Expo::Platform::Subscription m_toggleChanged;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
