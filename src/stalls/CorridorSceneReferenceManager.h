// The hub of an exhibitor hall: the hall's stall-interaction components and the stall
// the visitor is at. The current-stall fields are a snapshot of the last stall walked
// into and keep its values after the visitor walks out (the interaction view still
// refers to it); whether the visitor is at that stall now is kept beside them, so a
// contact share reaches only a stall the visitor is at.
//
// Analytics: UpdateAnalytics sends a stall event for the current stall 0.5 s later.
// Steps started while at a stall are that visit's: walking out cancels those still
// pending, so a visit cut short sends nothing late.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/holder.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

namespace StallCustomization {
class StallScript;
}
namespace Handlers {
class WebViewSystemController;
class PdfController;
class AudioStreamHandler;
}
namespace VideoHandler {
class MasterVideoPlayerHandler;
}

class CorridorSceneReferenceManager : public Expo::Platform::Component,
                                      public Expo::Platform::Holder<CorridorSceneReferenceManager> {
public:
    Expo::Platform::Ref<Handlers::WebViewSystemController> webViewSystemController;
    Expo::Platform::Ref<Handlers::PdfController> pdfController;
    Expo::Platform::Ref<VideoHandler::MasterVideoPlayerHandler> masterVideoPlayerHandler;
    Expo::Platform::Ref<Handlers::AudioStreamHandler> audioStreamHandler;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> showInteractionButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> interactionView;
    Expo::Platform::Ref<Expo::Platform::Animator> currentExhibitor;

    std::string CurrentPdfURL;
    std::string CurrentWebURL;
    std::string CurrentZoomURL;
    std::string CurrentProductLiveURL;
    int CurrentExhibitorID = 0;
    std::string CurrentStallSlug;

    static CorridorSceneReferenceManager* instance() { return Instance(); }

    void UpdateAnalytics(const std::string& event_type);  // A stall event for the current stall in 0.5 s.
    void StopExhibitorTalking(const std::string& msg, int value);  // Arguments ignored.
    // Stops the stall audio kRadioStopDelay from now, unless the visitor walks into a
    // stall before then (its audio is not cut short by the last stall's late stop).
    void StopRadio();

    // The visitor walked into / out of a dressed stall.
    void EnterStall(StallCustomization::StallScript& stall);
    void LeaveStall(StallCustomization::StallScript& stall);
    // The slug of the stall the visitor is at now; empty when at none.
    std::string PresentStallSlug() const;
    // The exhibitor of the stall the visitor is at now; none when at none.
    std::optional<int> PresentExhibitorID() const;

    static constexpr double kAnalyticsDelay = 0.5;
    static constexpr double kRadioStopDelay = 2.5;

protected:
    void Awake() override;

private:
    Expo::Platform::Task UpadateAnalytics_Invoke(std::string eventT);

    Expo::Platform::Ref<StallCustomization::StallScript> m_presentStall;
    std::vector<Expo::Platform::Coroutine> m_visitSteps;  // analytics steps started during this visit
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
