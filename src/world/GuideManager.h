// The guide that greets a visitor the first time the avatar appears in a place: the
// guide panel shows, the recorded voice plays once while the speech is typed out one
// character at a time, and the panel closes one second after the voice ends, or at
// once with the skip button. Each place's guide is shown once per installation: its
// key in the settings store is set (and saved) the moment the guide starts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "world/GuidePoint.h"

namespace Zelvo::GuideThrough::Scripts {

enum class Guide { ExteriorGuide = 0, ExhibitorGuide = 1, TovanZoneGuide = 2 };

class GuideManager : public Expo::Platform::Component {
public:
    Guide guide = Guide::ExhibitorGuide;
    std::string exteriorKey;
    std::string exhibitorKey;
    std::string tovanZoneKey;
    std::string firstTimeKey;  // set by the scene; not read
    std::vector<GuidePoint> guidePointsArray;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> guideView;
    Expo::Platform::Ref<Expo::Platform::UI::Text> dialogText;
    Expo::Platform::Ref<Expo::Platform::UI::Button> skipButton;
    float textAnimationDurationValue = 0.5f;
    float audioLength = 0;

    void PlayExteriorGuide();
    void PlayExhibitorGuide();
    void PlayTovanZoneGuide();
    void OnSkipButtonClicked();     // Closes the guide.
    void GuideAnimationComplete();  // The panel is shown: voice and typing start.

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCharacterInstantiated();
    void PlayGuide(const std::string& key);
    void ShowGuide(const std::string& guidePointName);
    void CloseGuideThrough();
    Expo::Platform::Task TextAnimationCo(std::string text);

    std::optional<GuidePoint> _currentGuidePoint;
    std::string _currentDialogString;
    std::shared_ptr<Expo::Platform::AudioClip> _currentAudioClip;
    Expo::Platform::Ref<Expo::Platform::AudioSource> _audioSource;
    Expo::Platform::Coroutine _textAnimationCo;
    Expo::Platform::Subscription m_spawned;
    Expo::Platform::Subscription m_shown;
    Expo::Platform::Subscription m_skip;
};

}  // namespace Zelvo::GuideThrough::Scripts
