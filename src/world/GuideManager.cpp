/*
 * Runs a spoken guide as a chain of events. The scene handler's CharacterInstantiated event
 * selects one of three settings keys, and the same string then finds the GuidePoint to play.
 * ShowGuide only stores that point and shows the panel; voice, typing and the closing timer start
 * once the view's shown event reaches GuideAnimationComplete. The timer and the skip button both
 * end in CloseGuideThrough, which stops whatever is still running.
 */
#include "world/GuideManager.h"

#include "platform/log.h"
#include "platform/services.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::GuideThrough::Scripts {

using namespace Expo::Platform;
namespace MP = Zelvo::Project::Scripts::Multiplayer;

namespace {

// Bytes of the UTF-8 character that starts with this byte, so a letter is never typed in halves.
std::size_t CharacterLength(unsigned char lead) {
    // Tested from the highest range down: 0xF0 gives 4, 0xE2 gives 3, 0xC3 gives 2 and 0x41 gives
    // 1. A stray continuation byte such as 0x80 also gives 1, so the result is never 0 and the
    // typing loop always advances.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

void GuideManager::Start() {
    _audioSource = gameObject().GetComponent<AudioSource>();
    if (!_audioSource) {
        _audioSource = &gameObject().AddComponent<AudioSource>();
    }
    if (skipButton) {
        m_skip = skipButton->onClick.Subscribe([this] { OnSkipButtonClicked(); });
    }
    if (guideView) {
        m_shown = guideView->shown.Subscribe([this] { GuideAnimationComplete(); });
    }
}

void GuideManager::OnEnable() {
    MP::MultiplayerReferenceManager* hub = MP::MultiplayerReferenceManager::Instance();
    if (hub != nullptr && hub->multiplayerSceneHandler) {
        m_spawned = hub->multiplayerSceneHandler->CharacterInstantiated.Subscribe(
            [this] { OnCharacterInstantiated(); });
    }
}

void GuideManager::OnDisable() {
    // Ends the subscription made in OnEnable, so an avatar that appears while this component is
    // disabled starts no guide.
    m_spawned.Reset();
}

void GuideManager::OnCharacterInstantiated() {
    switch (guide) {
        case Guide::ExteriorGuide:
            PlayExteriorGuide();
            break;
        case Guide::ExhibitorGuide:
            PlayExhibitorGuide();
            break;
        case Guide::TovanZoneGuide:
            PlayTovanZoneGuide();
            break;
    }
}

void GuideManager::PlayExteriorGuide() {
    PlayGuide(exteriorKey);
}

void GuideManager::PlayExhibitorGuide() {
    PlayGuide(exhibitorKey);
}

void GuideManager::PlayTovanZoneGuide() {
    PlayGuide(tovanZoneKey);
}

void GuideManager::PlayGuide(const std::string& key) {
    SettingsStore& settings = Services::Settings();
    if (key.empty() || settings.HasKey(key)) {
        return;
    }
    ShowGuide(key);
    settings.SetInt(key, 1);
    // Saved at once: a guide counts as seen from the moment it starts, even if the app dies.
    if (Result<void> saved = settings.Save(); !saved) {
        Log::Warning("guide: the settings could not be saved: " + saved.Error());
    }
}

void GuideManager::ShowGuide(const std::string& guidePointName) {
    if (dialogText) {
        dialogText->SetText("");
    }
    if (skipButton) {
        skipButton->interactable = true;
    }
    for (const GuidePoint& point : guidePointsArray) {
        if (point.pointName != guidePointName) {
            continue;
        }
        // The point, speech and clip are stored before Show because GuideAnimationComplete reads
        // them when the view reports that it is shown.
        _currentGuidePoint = point;
        _currentDialogString = point.speech;
        _currentAudioClip = point.audioClip;
        if (guideView) {
            guideView->Show();
        }
    }
}

void GuideManager::GuideAnimationComplete() {
    // The view can report shown before a guide was chosen; there is nothing to play then.
    if (!_currentGuidePoint) {
        return;
    }
    // A 12 s clip closes the panel after 13 s; without a clip the length counts as 0 and the panel
    // closes after 1 s.
    audioLength = _currentAudioClip ? static_cast<float>(_currentAudioClip->length) : 0.f;
    if (_audioSource) {
        _audioSource->Stop();
        _audioSource->clip = _currentAudioClip;
        _audioSource->loop = false;
        _audioSource->Play();
    }
    CancelInvoke("CloseGuideThrough");
    Invoke(
        "CloseGuideThrough", [this] { CloseGuideThrough(); }, audioLength + 1.0);
    // Two typing coroutines would both append to dialogText and mix their letters, so an earlier
    // one is stopped first.
    if (_textAnimationCo) {
        StopCoroutine(_textAnimationCo);
    }
    _textAnimationCo = StartCoroutine(TextAnimationCo(_currentDialogString));
}

// The text is taken by value: the coroutine keeps its own copy across the waits, even if
// _currentDialogString changes meanwhile.
Task GuideManager::TextAnimationCo(std::string text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(static_cast<unsigned char>(text[at]));
        if (dialogText) {
            dialogText->SetText(dialogText->text() + text.substr(at, length));
        }
        at += length;
        // No pause follows the last character. A cut-off character at the end can push the
        // position past the size, which ends the loop as well.
        if (at < text.size()) {
            co_await Seconds(textAnimationDurationValue);
        }
    }
}

void GuideManager::OnSkipButtonClicked() {
    CloseGuideThrough();
}

void GuideManager::CloseGuideThrough() {
    // After a skip the timer is still pending and would close the panel a second time, possibly
    // during a later guide.
    CancelInvoke("CloseGuideThrough");
    if (skipButton) {
        skipButton->interactable = false;
    }
    if (_audioSource && _audioSource->isPlaying()) {
        _audioSource->Stop();
    }
    if (_textAnimationCo) {
        StopCoroutine(_textAnimationCo);
        _textAnimationCo = {};
    }
    if (guideView) {
        guideView->Hide();
    }
}

}  // namespace Zelvo::GuideThrough::Scripts
