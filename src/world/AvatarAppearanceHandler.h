// Shows every avatar as its owner dressed it. The owner sends its record once, as a
// buffered remote call to the whole room; every copy (the owner's too) applies what
// arrives, with the owner's name on the plate. An avatar without network identity (a
// zone entered alone) is dressed from the local record and shows no name.
//
// Arguments from other visitors are untrusted: a call with the wrong number or kinds of
// arguments is dropped, and an index outside its category leaves that category as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avatar/FemaleAvatarInfo.h"
#include "avatar/MaleAvatarInfo.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/realtime.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {
class CharacterCustomizer;
}

namespace Zelvo::Project::Scripts::Multiplayer {

class UserInfoUiController;

class AvatarAppearanceHandler : public Expo::Platform::Component {
public:
    static constexpr const char* kMaleCall = "RPC_MaleAvatarAppearance";
    static constexpr const char* kFemaleCall = "RPC_FemaleAvatarAppearance";

    Character_Customization_Scene::Model::MaleAvatarInfo RPCMaleAvatarValue;
    Character_Customization_Scene::Model::FemaleAvatarInfo RPCFemaleAvatarValue;
    Character_Customization_Scene::Model::MaleAvatarInfo m_maleAvatarInfo;
    Character_Customization_Scene::Model::FemaleAvatarInfo m_femaleAvatarInfo;
    Expo::Platform::Ref<UserInfoUiController> userInfoUiController;
    std::string userImage;
    std::string appliedModel;  // "male" or "female" once an owner's call was applied, for the dump

    void Appear();

    // Receivers of the two remote calls (arguments as sent).
    void RPC_MaleAvatarAppearance(const std::vector<Expo::Platform::Json::Value>& arguments);
    void RPC_FemaleAvatarAppearance(const std::vector<Expo::Platform::Json::Value>& arguments);

    void MaleAvatarAvatarAppearance(std::int32_t _hair, std::int32_t _shirt, std::int32_t _pant,
                                    std::int32_t _shoe, std::int32_t _beard, std::int32_t _glass,
                                    std::int32_t _hat, std::int32_t _faceMask, std::int32_t _skinTone);
    void FemaleAvatarAvatarAppearance(std::int32_t _hair, std::int32_t _shirt, std::int32_t _pant,
                                      std::int32_t _shoe, std::int32_t ornament, std::int32_t _glass,
                                      std::int32_t _hat, std::int32_t _faceMask, std::int32_t _skinTone);
    void LoadMaleAvatarFromInfo(Character_Customization_Scene::CharacterCustomizer& characterCustomizer);
    void LoadFemaleAvatarFromInfo(Character_Customization_Scene::CharacterCustomizer& characterCustomizer);

protected:
    void Awake() override;
    void Start() override;

private:
    // The nine indices and two strings of a call, or false when the call is malformed.
    static bool ReadCall(const std::vector<Expo::Platform::Json::Value>& arguments,
                         std::int32_t (&indices)[9], std::string& name, std::string& image);
    void ApplyNamePlate(const std::string& name, const std::string& image);
    Character_Customization_Scene::CharacterCustomizer* Customizer() const;

    Expo::Platform::Ref<Expo::Platform::NetworkView> m_view;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
