// The stall executive: a male or a female figure in the exhibitor's dress colours with
// the exhibitor's logo on the shirt. Each figure's upper and lower body parts hold the
// dresses as children; selecting a dress shows that child only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {
class LoadTexture;
}

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

// One figure and its parts.
struct ExecutiveCharacter {
    Expo::Platform::Ref<Expo::Platform::GameObject> root;
    Expo::Platform::Ref<Expo::Platform::GameObject> mask;
    Expo::Platform::Ref<Expo::Platform::GameObject> eyeWare;
    Expo::Platform::Ref<Expo::Platform::GameObject> upperBodyGameobject;
    Expo::Platform::Ref<Expo::Platform::GameObject> lowerBodyGameobject;
};

class StallExecutiveScript : public Expo::Platform::Component {
public:
    static constexpr std::string_view stanrdMatColor = "_Color";

    ExecutiveCharacter MaleCharacter;
    ExecutiveCharacter FemaleCharacter;
    Expo::Platform::Ref<Core::LoadTexture> loadTexture;

    // The selected figure's parts (state).
    Expo::Platform::Ref<Expo::Platform::GameObject> selectedExecutive;
    Expo::Platform::Ref<Expo::Platform::GameObject> mask;
    Expo::Platform::Ref<Expo::Platform::GameObject> eyeWare;
    Expo::Platform::Ref<Expo::Platform::GameObject> upperBodyGameobject;
    Expo::Platform::Ref<Expo::Platform::GameObject> lowerBodyGameobject;
    std::vector<Expo::Platform::Ref<Expo::Platform::GameObject>> Upperdresses;
    std::vector<Expo::Platform::Ref<Expo::Platform::GameObject>> Lowerdresses;
    std::shared_ptr<Expo::Platform::Material> logoMat;
    std::shared_ptr<Expo::Platform::Material> upperDressMat;
    std::shared_ptr<Expo::Platform::Material> lowerDressMat;

    void SelectGender(const std::string& gender);  // "male": the male figure, else the female one; dress 0
    void SetDressType(const std::string& dress);   // "dress1": dress 0, else dress 1
    void setMaskToggle(bool isMuskOn);
    void setEyewareToggle(bool isEyewareOn);
    void SetUpperDressColor(const std::string& hexValue);
    void SetLowerDressColor(const std::string& hexValue);
    void SetLogoTexture(const std::string& url);  // downloads onto logoMat

    Expo::Platform::Animator* animator() const;  // the selected figure's animator, or null

private:
    void SelectUpperDress(std::size_t index);
    void SelectLowerDress(std::size_t index);
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
