#include "world/MultiplayerReferenceManager.h"

#include "app/AllUrls.h"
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
    if (auto* voice = FindObjectOfType<Voice::VoiceManager>(true)) {
        Destroy(&voice->gameObject());
    }
}

void MultiplayerReferenceManager::StoreConnectionData() {
    const std::string& path = Core::AllUrls::ConnectionDataDestination;
    if (Result<void> written = Files::WriteAllText(path, Json::ToJson(connectionData)); !written) {
        Log::Error("Connection data not stored: " + written.Error());
    }
}

void MultiplayerReferenceManager::LoadConnectionData() {
    const std::string& path = Core::AllUrls::ConnectionDataDestination;
    if (!Files::Exists(path)) {
        StoreConnectionData();
        return;
    }
    Result<std::string> text = Files::ReadAllText(path);
    if (!text) {
        Log::Error("Connection data not read: " + text.Error());
        return;
    }
    ConnectionData loaded;
    if (Result<void> parsed = Json::FromJson(text.Value(), loaded); !parsed) {
        // A damaged file keeps the record empty rather than half-read; it is rewritten at the next change.
        Log::Error("Connection data is not valid: " + parsed.Error());
        return;
    }
    connectionData = std::move(loaded);
    connectionData.requestSentTo.clear();
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
