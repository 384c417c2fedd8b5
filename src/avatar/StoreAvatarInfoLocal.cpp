/*
 * Saves the models' current choices and sends them to the backend. Storing reads the active
 * indices from the customizers that CharacterSetupManager caches and writes them into the held
 * record, its file and a JSON string member. UploadAvatarData posts those two strings, not the
 * records, so a choice has to be stored before it is uploaded. The initialise methods go the other
 * way: they zero the held record, write it and have the models dressed from it.
 */
#include "avatar/StoreAvatarInfoLocal.h"

#include <string_view>
#include <type_traits>

#include "app/AllUrls.h"
#include "app/BackendRequest.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "avatar/CharacterSetupManager.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;
using Core::AllUrls;

namespace {

bool WriteRecord(const std::string& path, const std::string& json) {
    if (Result<void> written = Files::WriteAllText(path, json); !written) {
        Log::Error("Could not write the avatar file: " + written.Error());
        return false;
    }
    return true;
}

// Copies the model's choices into the held record, writes the record to its file and
// keeps the text written. Each record has one category of its own: the male beard, the
// female ornaments.
template <class Info>
void StoreRecord(const char* gender, const CharacterCustomizer* c, Info CharacterInfoHolder::*record,
                 const std::string& path, std::string& written) {
    CharacterInfoHolder* holder = CharacterInfoHolder::Instance();
    // A null customizer covers a missing setup manager too, because the callers pass null in that
    // case.
    if (holder == nullptr || c == nullptr) {
        Log::Warning(std::string("Cannot store the ") + gender + " avatar: no holder or model");
        return;
    }
    // A reference into the holder, so the assignments below change the held record itself.
    Info& info = holder->*record;
    info.hair = c->activeHairIndex;
    info.shirt = c->activeShirtIndex;
    info.pant = c->activePantIndex;
    info.shoe = c->activeShoeIndex;
    info.hat = c->activeHatIndex;
    // The choice must be made at compile time: each record lacks the other's field, so a plain if
    // would not compile for either type.
    if constexpr (std::is_same_v<Info, Model::MaleAvatarInfo>) {
        info.beard = c->activeBeardIndex;
    } else {
        info.ornaments = c->activeOrnamentsIndex;
    }
    info.glass = c->activeGlassIndex;
    info.faceMask = c->activeFaceMaskIndex;
    info.skinTone = c->activeSkinToneIndex;
    // Set before the file is written, so a failed write still leaves the new choice ready for the
    // upload.
    written = Json::ToJson(info);
    WriteRecord(path, written);
}

// The held record back to all zeros, written, then both models dressed again.
template <class Info>
void ResetRecord(Info CharacterInfoHolder::*record, const std::string& path, std::string_view done,
                 CharacterSetupManager* setup) {
    if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance()) {
        // Replaced before SetupCharacter below, which dresses both models from the held records.
        holder->*record = Info();
        WriteRecord(path, Json::ToJson(holder->*record));
    }
    Log::Info(done);
    if (setup != nullptr) {
        setup->SetupCharacter();
    }
}

}  // namespace

void StoreAvatarInfoLocal::Awake() {
    m_characterSetupManager = GetComponent<CharacterSetupManager>();
}

// The member pointer tells StoreRecord which held record to fill and, through its type, whether to
// store the beard or the ornaments.
void StoreAvatarInfoLocal::StoreMaleAvatarInfo() {
    const CharacterSetupManager* setup = m_characterSetupManager.get();
    StoreRecord("male", setup ? setup->maleCharacterCustomizer.get() : nullptr,
                &CharacterInfoHolder::maleAvatarInfo, AllUrls::MaleAvatarInfoDestination, maleAvatarJson);
}

void StoreAvatarInfoLocal::StoreFemaleAvatarInfo() {
    const CharacterSetupManager* setup = m_characterSetupManager.get();
    StoreRecord("female", setup ? setup->femaleCharacterCustomizer.get() : nullptr,
                &CharacterInfoHolder::femaleAvatarInfo, AllUrls::FemaleAvatarInfoDestination,
                femaleAvatarJson);
}

void StoreAvatarInfoLocal::UploadAvatarData() {
    // Play leaves this scene at once: the upload runs on the holder that outlives it, or
    // the visitor's choice would be lost whenever the lobby loads before the answer.
    Component* owner = CharacterInfoHolder::Instance();
    // With the holder missing or inactive in the hierarchy, this component runs the upload
    // instead.
    if (owner == nullptr || !owner->gameObject().activeInHierarchy()) {
        owner = this;
    }
    owner->StartCoroutine(UploadAvatarDataCo(maleAvatarJson, femaleAvatarJson));
}

// The strings are taken by value, so the coroutine keeps its own copies across the wait. It must
// not use members of this object after resuming, since the object may be gone with its scene by
// then.
Task StoreAvatarInfoLocal::UploadAvatarDataCo(std::string male, std::string female) {
    const Core::BackendRequest request =
        Core::BackendRequest::Post(AllUrls::UpdateAvatarDataUrl)
            .UserToken()
            .XRequestedWith()
            .Form({{"maleCharacterData", male}, {"femaleCharacterData", female}});
    auto send = Core::SendBackendRequest(request);  // named: GCC 12 and temporaries inside co_await
    const Core::BackendReply reply = co_await send;
    // The outcome is only logged; nothing is retried and the stored files stay as they are.
    if (reply.TransportFailed()) {
        Log::Warning("failed update");
    } else {
        Log::Info("update successfull");
    }
}

// LoadAvatarInfoLocal calls this when the file is missing and relies on the dressing at the end of
// ResetRecord.
void StoreAvatarInfoLocal::InitializeMaleAvatarInfoInLocal() {
    ResetRecord(&CharacterInfoHolder::maleAvatarInfo, AllUrls::MaleAvatarInfoDestination,
                "Male Info Initialized", m_characterSetupManager.get());
}

void StoreAvatarInfoLocal::InitializeFemaleAvatarInfoInLocal() {
    ResetRecord(&CharacterInfoHolder::femaleAvatarInfo, AllUrls::FemaleAvatarInfoDestination,
                "female Info Initialized", m_characterSetupManager.get());
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
