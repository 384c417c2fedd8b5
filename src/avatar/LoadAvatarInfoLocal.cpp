/*
 * Fills the held avatar records from disk and has the models dressed from them. A load parses into
 * a local record, copies it to CharacterInfoHolder and then calls SetupCharacter on the
 * CharacterSetupManager found in Awake. When the file is missing, StoreAvatarInfoLocal writes a
 * default one and triggers the dressing itself.
 */
#include "avatar/LoadAvatarInfoLocal.h"

#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "avatar/CharacterInfoHolder.h"
#include "avatar/CharacterSetupManager.h"
#include "avatar/StoreAvatarInfoLocal.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;
using Core::AllUrls;

namespace {

// Reads a record file into out; false (logged) when it cannot be read or parsed.
template <class Record>
bool ReadRecord(const std::string& path, Record& out) {
    Result<std::string> text = Files::ReadAllText(path);
    if (!text) {
        Log::Error("Could not read the avatar file: " + text.Error());
        return false;
    }
    if (Result<void> parsed = Json::FromJson(*text, out); !parsed) {
        Log::Error("The avatar file is not valid: " + parsed.Error());
        return false;
    }
    return true;
}

}  // namespace

void LoadAvatarInfoLocal::Awake() {
    appManager = Core::AppManager::Instance();
    m_characterSetupManager = GetComponent<CharacterSetupManager>();
}

void LoadAvatarInfoLocal::LoadMaleAvatarInfo() {
    if (!Files::Exists(AllUrls::MaleAvatarInfoDestination)) {
        if (auto* store = GetComponent<StoreAvatarInfoLocal>()) {
            store->InitializeMaleAvatarInfoInLocal();
        }
        // The store's reset already calls SetupCharacter, so going on would dress the models
        // twice.
        return;
    }
    // A local target keeps a partly parsed file out of the held record.
    Model::MaleAvatarInfo info;
    if (ReadRecord(AllUrls::MaleAvatarInfoDestination, info)) {
        if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance()) {
            holder->maleAvatarInfo = info;
        }
    }
    // Runs after a failed read too; the models then get the record that was already held.
    if (m_characterSetupManager) {
        m_characterSetupManager->SetupCharacter();
    }
}

void LoadAvatarInfoLocal::LoadFemaleAvatarInfo() {
    // An if/else instead of the male loader's early return, so that both outcomes reach the gender
    // reset at the end.
    if (!Files::Exists(AllUrls::FemaleAvatarInfoDestination)) {
        if (auto* store = GetComponent<StoreAvatarInfoLocal>()) {
            store->InitializeFemaleAvatarInfoInLocal();
        }
    } else {
        Model::FemaleAvatarInfo info;
        if (ReadRecord(AllUrls::FemaleAvatarInfoDestination, info)) {
            if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance()) {
                holder->femaleAvatarInfo = info;
            }
        }
        if (m_characterSetupManager) {
            m_characterSetupManager->SetupCharacter();
        }
    }
    if (Core::AppManager* app = appManager.get()) {
        app->isMaleAvatar = true;
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
