// The country selector next to the phone input: shows the chosen country and
// dialling code and builds the list of countries from the last answer.
//
// Until the user picks a country, Bangladesh is selected ("BD", "+880"), and that
// is also the dialling code the one-time-password requests send.
#pragma once

#include <string>

#include "account/CountryCodeResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class CountryCode : public Expo::Platform::Component {
public:
    CountryCodeResponse countryCodeResponse;
    Expo::Platform::Ref<Expo::Platform::GameObject> itemParent;
    Expo::Platform::Template obj;  // the entry: a toggle carrying an ItemScript
    Expo::Platform::Ref<Expo::Platform::UI::Image> flag;
    Expo::Platform::Ref<Expo::Platform::UI::Text> selectedCountryCode;
    Expo::Platform::Ref<Expo::Platform::UI::Text> selectedDialCode;
    std::string flagServiceBaseUrl;  // from the settings, no trailing '/'

    void InstantiateCountryItems();  // Rebuilds the list from countryCodeResponse, in order.
    void SetText(const std::string& _countryCode, const std::string& _dialCode);  // Selects a country.
    void CloseList();  // Hides the list and shows the arrow.

    const std::string& selectedText() const { return _selectedText; }

protected:
    void Start() override;

private:
    std::string _selectedText;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
