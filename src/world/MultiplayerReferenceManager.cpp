/*
 * Registers the scene's hub and keeps its chat-request record in step with a JSON file. Awake
 * claims the instance and then loads the record; later changes reach the disk only through
 * StoreConnectionData. The path is worked out anew on each load or store, so both follow the
 * account signed in at that moment.
 */
#include "world/MultiplayerReferenceManager.h"

#include "app/AllUrls.h"
#include "app/UserInfo.h"
#include "chat/VoiceManager.h"
#include "platform/files.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void MultiplayerReferenceManager::Awake() {
    Claim(*this, HolderLifetime::Scene, OnDuplicate::StayIdle);
    LoadConnectionData();
}

void MultiplayerReferenceManager::OnDisable() {
    // The hub holds no reference to the voice manager, so it is searched for; its whole object
    // goes when the hub is disabled.
    if (auto* voice = FindObjectOfType<Voice::VoiceManager>(true)) {
        Destroy(&voice->gameObject());
    }
}

std::string MultiplayerReferenceManager::ConnectionDataPath() {
    // "/ConnectionData.json" before anyone signed in; "/ConnectionData-<id>.json" per account.
    const std::string& shared = Core::AllUrls::ConnectionDataDestination;
    const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance();
    // An id of 0 counts as nobody signed in.
    if (user == nullptr || user->userInfoResponse.data.id == 0) {
        return shared;
    }
    const std::string suffix = ".json";
    // For id 42 the last five characters are cut and "-42.json" is added. The cut is not checked,
    // so the shared path has to end in ".json".
    return shared.substr(0, shared.size() - suffix.size()) + "-" +
           std::to_string(user->userInfoResponse.data.id) + suffix;
}

void MultiplayerReferenceManager::StoreConnectionData() {
    // The file takes the whole record. A failed write is only logged, and the lists in memory stay
    // usable.
    if (Result<void> written = Files::WriteAllText(ConnectionDataPath(), Json::ToJson(connectionData));
        !written) {
        Log::Error("Connection data not stored: " + written.Error());
    }
}

void MultiplayerReferenceManager::LoadConnectionData() {
    const std::string path = ConnectionDataPath();
    if (!Files::Exists(path)) {
        StoreConnectionData();
        return;
    }
    Result<std::string> text = Files::ReadAllText(path);
    ConnectionData loaded;
    // A file that cannot be read and one that cannot be parsed end in the same branch. Parsing
    // goes into a local record, so a half-filled one never reaches connectionData.
    Result<void> parsed = text ? Json::FromJson(text.Value(), loaded) : Result<void>(Failure{text.Error()});
    if (!parsed) {
        // A damaged file is replaced by an empty record rather than half-read.
        Log::Error("Connection data is not valid, starting with empty lists: " + parsed.Error());
        connectionData = ConnectionData();
        StoreConnectionData();
        return;
    }
    connectionData = std::move(loaded);
    // Requests sent in an earlier session are not carried over. Only the copy in memory is cleared
    // here; the file follows with the next store.
    connectionData.requestSentTo.clear();
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
