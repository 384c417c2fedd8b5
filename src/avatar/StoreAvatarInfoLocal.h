// Stores the two avatar records in their files and uploads them.
//
// Storing copies a model's current choices into the held record (in place), writes
// its JSON to the record's file (atomically) and keeps the text for the upload. The
// upload sends both texts exactly as written, as form fields, with the user's own
// token; its outcome is only logged (no retry, nothing shown).
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterSetupManager;

class StoreAvatarInfoLocal : public Expo::Platform::Component {
public:
    std::string maleAvatarJson;    // the text last written to the male file
    std::string femaleAvatarJson;  // the text last written to the female file

    void StoreMaleAvatarInfo();
    void StoreFemaleAvatarInfo();
    void UploadAvatarData();                 // Sends the two texts now; the answer is awaited across frames.
    void InitializeMaleAvatarInfoInLocal();  // All zeros, written, both models dressed again.
    void InitializeFemaleAvatarInfoInLocal();  // All zeros, written, both models dressed again.

protected:
    void Awake() override;

private:
    // Static: it may run on another component and must not touch this one.
    static Expo::Platform::Task UploadAvatarDataCo(std::string male, std::string female);

    Expo::Platform::Ref<CharacterSetupManager> m_characterSetupManager;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
