// Loads the two avatar records from their files into the holder; a missing file is
// created with all zeros. A file that is not valid JSON is reported and left alone,
// and the held record stays as it was.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class AppManager;
}

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterSetupManager;

class LoadAvatarInfoLocal : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Core::AppManager> appManager;

    void LoadMaleAvatarInfo();
    void LoadFemaleAvatarInfo();  // Leaves the male avatar as the current one, whatever the file held.

protected:
    void Awake() override;

private:
    Expo::Platform::Ref<CharacterSetupManager> m_characterSetupManager;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
