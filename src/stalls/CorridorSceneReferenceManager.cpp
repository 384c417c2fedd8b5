/*
 * Tracks which stall the visitor is at and times what follows from it. EnterStall copies the
 * stall's links and slug into the Current fields and remembers the stall itself in m_presentStall;
 * LeaveStall clears only the latter and cancels the visit's pending analytics steps. The Present
 * methods therefore answer for now, the Current fields for the last stall entered.
 */
#include "stalls/CorridorSceneReferenceManager.h"

#include <algorithm>
#include <utility>

#include "stalls/AnalyticsManager.h"
#include "stalls/AudioStreamHandler.h"
#include "stalls/StallExecutiveScript.h"
#include "stalls/StallScript.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using namespace Expo::Platform;

void CorridorSceneReferenceManager::Awake() {
    (void)Claim(*this, HolderLifetime::Scene, OnDuplicate::StayIdle);
}

void CorridorSceneReferenceManager::UpdateAnalytics(const std::string& event_type) {
    // Finished steps are dropped first, so the list does not grow with every event of a long
    // visit.
    std::erase_if(m_visitSteps, [](const Coroutine& c) { return !c.IsRunning(); });
    Coroutine step = StartCoroutine(UpadateAnalytics_Invoke(event_type));
    if (m_presentStall) {
        m_visitSteps.push_back(std::move(step));
    }
}

// Takes the string by value: the coroutine resumes after the wait, when a reference to the
// caller's string could dangle.
Task CorridorSceneReferenceManager::UpadateAnalytics_Invoke(std::string eventT) {
    co_await Seconds(kAnalyticsDelay);
    auto* hub = Multiplayer::MultiplayerReferenceManager::Instance();
    AnalyticsManager* analytics = hub != nullptr ? hub->analytics.get() : nullptr;
    if (analytics == nullptr) {
        co_return;
    }
    analytics->stallAnalytics.event_name = std::move(eventT);
    // Read after the wait. While no stall has been entered it is empty, and UpdateStallAnalytics
    // sends nothing.
    analytics->stallAnalytics.data.exhibitor_slug = CurrentStallSlug;
    analytics->UpdateStallAnalytics();
}

void CorridorSceneReferenceManager::StopExhibitorTalking(const std::string& msg, int value) {
    (void)msg;
    (void)value;
    if (currentExhibitor) {
        currentExhibitor->SetBool("talking", false);
    }
}

void CorridorSceneReferenceManager::StopRadio() {
    Invoke(
        "StopRadio",
        [this] {
            if (audioStreamHandler) {
                audioStreamHandler->StopRadio();
            }
        },
        kRadioStopDelay);
}

void CorridorSceneReferenceManager::EnterStall(StallCustomization::StallScript& stall) {
    // The name must match the one StopRadio gives to Invoke.
    CancelInvoke("StopRadio");
    CurrentPdfURL = stall.pdf_link;
    CurrentWebURL = stall.webView_link;
    CurrentZoomURL = stall.zoomMeeting_link;
    CurrentProductLiveURL = stall.productLive_link;
    CurrentExhibitorID = stall.exhibitorID;
    CurrentStallSlug = stall.stall_slug;
    // A stall without an executive sets null, so StopExhibitorTalking cannot reach the previous
    // stall's animator.
    currentExhibitor = stall.executive ? stall.executive->animator() : nullptr;
    m_presentStall = &stall;
}

void CorridorSceneReferenceManager::LeaveStall(StallCustomization::StallScript& stall) {
    // If the visitor enters stall B before leaving A, B is already present; A's late exit must not
    // clear it or cancel its steps.
    if (m_presentStall.get() != &stall) {
        return;
    }
    m_presentStall = nullptr;
    for (const Coroutine& step : m_visitSteps) {
        StopCoroutine(step);
    }
    m_visitSteps.clear();
}

std::string CorridorSceneReferenceManager::PresentStallSlug() const {
    return m_presentStall ? m_presentStall->stall_slug : std::string();
}

std::optional<int> CorridorSceneReferenceManager::PresentExhibitorID() const {
    if (!m_presentStall) {
        return std::nullopt;
    }
    return m_presentStall->exhibitorID;
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
