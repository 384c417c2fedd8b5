// The process-wide holder of the two avatar records.
//
// The first holder becomes Instance and its object is kept across scene loads; a
// later holder on another object destroys its own object. Instance reads null once
// its component is gone (a fresh engine in tests), and the next holder takes over.
// The profile and the file loads replace the records; the customizer's store and
// the file initialisation write into them in place.
#pragma once

#include "avatar/FemaleAvatarInfo.h"
#include "avatar/MaleAvatarInfo.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterInfoHolder : public Expo::Platform::Component,
                            public Expo::Platform::Holder<CharacterInfoHolder> {
public:
    Model::MaleAvatarInfo maleAvatarInfo;
    Model::FemaleAvatarInfo femaleAvatarInfo;

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
