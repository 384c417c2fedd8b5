/*
 * Switches between two figures and paints the chosen one. SelectGender copies that figure's parts
 * into the shared state and lists its dresses, and SetDressType shows one upper and one lower
 * dress and takes their materials. The colour and logo setters write to those materials, so they
 * have to come after the gender and dress calls; before that they find no material and do nothing.
 */
#include "stalls/StallExecutiveScript.h"

#include "app/LoadTexture.h"
#include "stalls/HtmlColor.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using namespace Expo::Platform;

namespace {

std::vector<Ref<GameObject>> Children(GameObject* parent) {
    std::vector<Ref<GameObject>> out;
    if (parent != nullptr) {
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            out.emplace_back(parent->GetChild(i));
        }
    }
    return out;
}

void SetShown(const Ref<GameObject>& o, bool shown) {
    if (o) {
        o->SetActive(shown);
    }
}

// The renderer's own copy of material slot i, shared with whoever colours it.
std::shared_ptr<Material> OwnMaterial(GameObject& o, std::size_t i) {
    auto* r = o.GetComponent<Renderer>();
    if (r == nullptr) {
        return nullptr;
    }
    (void)r->materials();
    // The materials() call above is made for its effect: it gives the renderer its own copies,
    // which sharedMaterials() then returns. A slot past the end gives null, and the setters skip a
    // null material.
    return i < r->sharedMaterials().size() ? r->sharedMaterials()[i] : nullptr;
}

}  // namespace

void StallExecutiveScript::SelectGender(const std::string& gender) {
    // The match is exact, so "Male" or an empty string selects the female figure.
    const bool male = gender == "male";
    SetShown(MaleCharacter.root, male);
    SetShown(FemaleCharacter.root, !male);
    const ExecutiveCharacter& shown = male ? MaleCharacter : FemaleCharacter;
    selectedExecutive = shown.root;
    mask = shown.mask;
    eyeWare = shown.eyeWare;
    upperBodyGameobject = shown.upperBodyGameobject;
    lowerBodyGameobject = shown.lowerBodyGameobject;
    // The dress lists must be rebuilt from the new figure before a dress is selected; otherwise
    // the calls below would switch the other figure's dresses.
    Upperdresses = Children(upperBodyGameobject.get());
    Lowerdresses = Children(lowerBodyGameobject.get());
    SelectUpperDress(0);
    SelectLowerDress(0);
}

void StallExecutiveScript::SetDressType(const std::string& dress) {
    // Any value but "dress1", an empty one included, gives index 1.
    const std::size_t index = dress == "dress1" ? 0 : 1;
    SelectUpperDress(index);
    SelectLowerDress(index);
}

void StallExecutiveScript::SelectUpperDress(std::size_t index) {
    // Hides the siblings too, so one dress at most is visible. With a single dress in the list,
    // index 1 hides it and leaves the material pointers unchanged.
    for (std::size_t i = 0; i < Upperdresses.size(); ++i) {
        SetShown(Upperdresses[i], i == index);
    }
    if (index < Upperdresses.size() && Upperdresses[index]) {
        upperDressMat = OwnMaterial(*Upperdresses[index], 0);
        // Slot 0 takes the dress colour and slot 1 the logo. A dress with one material has no logo
        // slot, and SetLogoTexture then does nothing.
        logoMat = OwnMaterial(*Upperdresses[index], 1);
    }
}

void StallExecutiveScript::SelectLowerDress(std::size_t index) {
    for (std::size_t i = 0; i < Lowerdresses.size(); ++i) {
        SetShown(Lowerdresses[i], i == index);
    }
    if (index < Lowerdresses.size() && Lowerdresses[index]) {
        lowerDressMat = OwnMaterial(*Lowerdresses[index], 0);
    }
}

void StallExecutiveScript::setMaskToggle(bool isMuskOn) {
    SetShown(mask, isMuskOn);
}

void StallExecutiveScript::setEyewareToggle(bool isEyewareOn) {
    SetShown(eyeWare, isEyewareOn);
}

void StallExecutiveScript::SetUpperDressColor(const std::string& hexValue) {
    if (upperDressMat) {
        upperDressMat->SetColor(stanrdMatColor, ParseHtmlColor(hexValue));
    }
}

void StallExecutiveScript::SetLowerDressColor(const std::string& hexValue) {
    if (lowerDressMat) {
        lowerDressMat->SetColor(stanrdMatColor, ParseHtmlColor(hexValue));
    }
}

void StallExecutiveScript::SetLogoTexture(const std::string& url) {
    // The loader is looked up on first use, unless the scene has already set it.
    if (!loadTexture) {
        loadTexture = GetComponent<Core::LoadTexture>();
    }
    if (loadTexture && logoMat) {
        loadTexture->LoadTextureInMat(logoMat, url);
    }
}

Animator* StallExecutiveScript::animator() const {
    // Null until SelectGender has chosen a figure, so callers must check the result.
    return selectedExecutive ? selectedExecutive->GetComponent<Animator>() : nullptr;
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
