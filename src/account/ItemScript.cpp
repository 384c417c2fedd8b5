/*
 * Fills one country entry with its texts and flag, and passes the user's choice on to the owning
 * CountryCode. Start reads countryCode, dialCode and countryCodeScript once, so whoever creates
 * the entry must set them before Start runs. The toggle is listened to only between OnEnable and
 * OnDisable.
 */
#include "account/ItemScript.h"

#include <algorithm>
#include <cctype>

#include "account/CountryCode.h"
#include "account/ReferenceManagerAuthScene.h"
#include "app/LoadImage.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using Auth_Scene::ReferenceManagerAuthScene;

std::string ItemScript::FlagUrl(const std::string& baseUrl, const std::string& code) {
    // The code comes from the server and goes into a path: letters only.
    const bool plain =
        !code.empty() && code.size() <= 3 &&
        std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    // With base "B", code "BD" gives "B/BD/flat/32.png", while "B/D", "BANG" and an empty code
    // give "".
    if (baseUrl.empty() || !plain) {
        return {};
    }
    return baseUrl + "/" + code + "/flat/32.png";
}

void ItemScript::Start() {
    m_referenceManager = ReferenceManagerAuthScene::Instance();
    if (countryCodeText) {
        countryCodeText->SetText(countryCode);
    }
    if (dialCodeText) {
        dialCodeText->SetText(dialCode);
    }
    CountryCode* owner = countryCodeScript.get();
    ReferenceManagerAuthScene* hub = m_referenceManager.get();
    // The texts are already set here, so an entry without owner, hub or loader still shows its
    // codes and only lacks the flag.
    if (owner == nullptr || hub == nullptr || !hub->loadImage) {
        return;
    }
    const std::string url = FlagUrl(owner->flagServiceBaseUrl, countryCode);
    if (url.empty()) {
        Log::Warning("A country code that is not plain letters gets no flag");
        return;
    }
    hub->loadImage->LoadImageInUi(flagImage, url);
}

void ItemScript::OnEnable() {
    if (auto* toggle = GetComponent<UI::Toggle>()) {
        // The handler captures this, so the subscription is kept in a field that OnDisable can
        // reset.
        m_toggleChanged = toggle->onValueChanged.Subscribe([this](bool isOn) { ChangeText(isOn); });
    }
}

void ItemScript::OnDisable() {
    m_toggleChanged.Reset();
}

void ItemScript::ChangeText(bool isOn) {
    CountryCode* owner = countryCodeScript.get();
    if (owner == nullptr) {
        return;
    }
    if (isOn) {
        owner->SetText(countryCode, dialCode);
        // Takes whatever sprite the entry shows at this moment; a flag that finishes loading later
        // is not passed on from here.
        if (owner->flag && flagImage) {
            owner->flag->sprite = flagImage->sprite;
        }
    } else {
        owner->CloseList();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
