// The two countdown lines of the lobby. Each counts down once a second from the
// server's value and empties itself when the time is up.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventRemainingTimeUi : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> webinarsTime;
    Expo::Platform::Ref<Expo::Platform::UI::Text> concertTime;
    float webinarRemainingTime = 0;
    float concertRemainingTime = 0;

    void StartWebinarCountdown(float time);  // One tick now, then one a second.
    void StartConcertCountdown(float time);  // Same for the concert line.
    void ShowRemainingTimeWebinars();        // One tick of the webinar line.
    void ShowRemainingTimeConcert();         // One tick of the concert line.
    void ClearWebinarField();                // Empties the webinar line.
    void ClearConcertField();                // Empties the concert line.

    // "dd:hh:mm:ss" of whole seconds; days take as many digits as they need.
    static std::string FormatRemaining(float seconds);

private:
    static void Tick(float& remaining, Expo::Platform::UI::Text* line, const char* prefix, bool& done);
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
