#include "stalls/WebViewSystemController.h"

#include <algorithm>
#include <cctype>

#include "app/PopupScript.h"
#include "app/UniversalAudioManager.h"
#include "platform/log.h"
#include "platform/services.h"
#include "stalls/CorridorSceneReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

namespace {

void SetMusicVolume(float volume) {
    if (auto* audio = Core::UniversalAudioManager::Instance()) {
        audio->SetMusicVolume(volume);
    }
}

}  // namespace

bool WebViewSystemController::IsWebAddress(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t rest = 0;
    if (lower.rfind("https://", 0) == 0) {
        rest = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        rest = 7;
    } else {
        return false;
    }
    return url.size() > rest && url[rest] != '/' &&
           std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

void WebViewSystemController::GotoZoomMeeting() {
    auto* corridor = CorridorSceneReferenceManager::instance();
    const std::string url = corridor != nullptr ? corridor->CurrentZoomURL : std::string();
    if (url.empty() || !IsWebAddress(url)) {
        if (!url.empty()) {
            Expo::Platform::Log::Warning("A meeting link that is not a web address was not opened");
        }
        Core::PopupScript::ShowPopup("Basic Popup", "", kNoMeetingText);
        return;
    }
    Expo::Platform::Services::TheDevice().OpenUrl(url);
}

void WebViewSystemController::StopMusic() {
    SetMusicVolume(0);
}

void WebViewSystemController::RestoreMusicVolume() {
    SetMusicVolume(1);
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
