/*
 * Keeps the chosen dialling code in step between the labels, _selectedText and the hub's dialCode.
 * Start fills in the default, InstantiateCountryItems builds the entries from the stored answer
 * and links each back to this selector, and SetText records a choice and closes the list.
 */
#include "account/CountryCode.h"

#include "account/ItemScript.h"
#include "account/ReferenceManagerAuthScene.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using Auth_Scene::ReferenceManagerAuthScene;

void CountryCode::Start() {
    _selectedText = "+880";
    if (selectedCountryCode) {
        selectedCountryCode->SetText("BD");
    }
    if (selectedDialCode) {
        selectedDialCode->SetText("+880");
    }
    if (ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance()) {
        hub->dialCode = "+880";
    }
}

void CountryCode::InstantiateCountryItems() {
    GameObject* parent = itemParent.get();
    // Checked before anything is removed, so a missing container or template leaves the existing
    // entries alone.
    if (parent == nullptr || !obj) {
        Log::Warning("The country list has no container or entry template");
        return;
    }
    // The loop ends because each child is detached at once; with Destroy alone the count would not
    // drop within the frame.
    while (parent->childCount() > 0) {
        GameObject* child = parent->GetChild(parent->childCount() - 1);
        child->SetParent(nullptr, false);  // out of the list at once; destroyed at the end of the frame
        Destroy(child);
    }
    for (const Country& country : countryCodeResponse.data) {
        GameObject& entry = Instantiate(obj, parent);
        entry.SetName("Country_" + country.code);
        // An entry without an ItemScript stays in the list but receives no codes.
        if (ItemScript* item = entry.GetComponentInChildren<ItemScript>(true)) {
            item->dialCode = country.dial_code;
            item->countryCode = country.code;
            item->countryCodeScript = this;
        }
    }
}

void CountryCode::SetText(const std::string& _countryCode, const std::string& _dialCode) {
    if (ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance()) {
        hub->dialCode = _dialCode;
    }
    if (selectedCountryCode) {
        selectedCountryCode->SetText(_countryCode);
    }
    if (selectedDialCode) {
        selectedDialCode->SetText(_dialCode);
    }
    _selectedText = _dialCode;
    CloseList();
}

void CountryCode::CloseList() {
    if (ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance()) {
        // AuthSceneButtonManager::ShowCountryDropdown flips the list's own active state, so after
        // hiding it here the next press opens it again.
        if (hub->dropdown) {
            hub->dropdown->SetActive(false);
        }
        if (hub->arrow) {
            hub->arrow->SetActive(true);
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
