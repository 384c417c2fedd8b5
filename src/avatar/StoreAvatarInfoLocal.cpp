#include "avatar/StoreAvatarInfoLocal.h"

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

}  // namespace

void StoreAvatarInfoLocal::Awake() {
    m_characterSetupManager = GetComponent<CharacterSetupManager>();
}

void StoreAvatarInfoLocal::StoreMaleAvatarInfo() {
    CharacterInfoHolder* holder = CharacterInfoHolder::Instance.get();
    CharacterSetupManager* setup = m_characterSetupManager.get();
    CharacterCustomizer* c = setup ? setup->maleCharacterCustomizer.get() : nullptr;
    if (holder == nullptr || c == nullptr) {
        Log::Warning("Cannot store the male avatar: no holder or model");
        return;
    }
    Model::MaleAvatarInfo& info = holder->maleAvatarInfo;
    info.hair = c->activeHairIndex;
    info.shirt = c->activeShirtIndex;
    info.pant = c->activePantIndex;
    info.shoe = c->activeShoeIndex;
    info.hat = c->activeHatIndex;
    info.beard = c->activeBeardIndex;
    info.glass = c->activeGlassIndex;
    info.faceMask = c->activeFaceMaskIndex;
    info.skinTone = c->activeSkinToneIndex;
    maleAvatarJson = Json::ToJson(info);
    WriteRecord(AllUrls::MaleAvatarInfoDestination, maleAvatarJson);
}

void StoreAvatarInfoLocal::StoreFemaleAvatarInfo() {
    CharacterInfoHolder* holder = CharacterInfoHolder::Instance.get();
    CharacterSetupManager* setup = m_characterSetupManager.get();
    CharacterCustomizer* c = setup ? setup->femaleCharacterCustomizer.get() : nullptr;
    if (holder == nullptr || c == nullptr) {
        Log::Warning("Cannot store the female avatar: no holder or model");
        return;
    }
    Model::FemaleAvatarInfo& info = holder->femaleAvatarInfo;
    info.hair = c->activeHairIndex;
    info.shirt = c->activeShirtIndex;
    info.pant = c->activePantIndex;
    info.shoe = c->activeShoeIndex;
    info.hat = c->activeHatIndex;
    info.ornaments = c->activeOrnamentsIndex;
    info.glass = c->activeGlassIndex;
    info.faceMask = c->activeFaceMaskIndex;
    info.skinTone = c->activeSkinToneIndex;
    femaleAvatarJson = Json::ToJson(info);
    WriteRecord(AllUrls::FemaleAvatarInfoDestination, femaleAvatarJson);
}

void StoreAvatarInfoLocal::UploadAvatarData() {
    // Play leaves this scene at once: the upload runs on the holder that outlives it, or
    // the visitor's choice would be lost whenever the lobby loads before the answer.
    Component* owner = CharacterInfoHolder::Instance.get();
    if (owner == nullptr || !owner->gameObject().activeInHierarchy()) {
        owner = this;
    }
    owner->StartCoroutine(UploadAvatarDataCo(maleAvatarJson, femaleAvatarJson));
}

Task StoreAvatarInfoLocal::UploadAvatarDataCo(std::string male, std::string female) {
    const Core::BackendRequest request =
        Core::BackendRequest::Post(AllUrls::UpdateAvatarDataUrl)
            .UserToken()
            .XRequestedWith()
            .Form({{"maleCharacterData", male}, {"femaleCharacterData", female}});
    auto send = Core::SendBackendRequest(request);  // named: GCC 12 and temporaries inside co_await
    const Core::BackendReply reply = co_await send;
    if (reply.TransportFailed()) {
        Log::Warning("failed update");
    } else {
        Log::Info("update successfull");
    }
}

void StoreAvatarInfoLocal::InitializeMaleAvatarInfoInLocal() {
    if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance.get()) {
        holder->maleAvatarInfo = Model::MaleAvatarInfo();
        WriteRecord(AllUrls::MaleAvatarInfoDestination, Json::ToJson(holder->maleAvatarInfo));
    }
    Log::Info("Male Info Initialized");
    if (m_characterSetupManager) {
        m_characterSetupManager->SetupCharacter();
    }
}

void StoreAvatarInfoLocal::InitializeFemaleAvatarInfoInLocal() {
    if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance.get()) {
        holder->femaleAvatarInfo = Model::FemaleAvatarInfo();
        WriteRecord(AllUrls::FemaleAvatarInfoDestination, Json::ToJson(holder->femaleAvatarInfo));
    }
    Log::Info("female Info Initialized");
    if (m_characterSetupManager) {
        m_characterSetupManager->SetupCharacter();
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
