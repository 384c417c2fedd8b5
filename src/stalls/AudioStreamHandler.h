// The stall's audio: the exhibitor's internet-radio station, started when the visitor
// is at a stall and stopped when they leave. A station that cannot be played is logged
// and leaves the hall silent; the visit goes on.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/radio.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

class AudioStreamHandler : public Expo::Platform::Component {
public:
    // The player; when none is set, the one on this object (added when missing).
    Expo::Platform::Ref<Expo::Platform::InternetRadioPlayer> radioPlayer;

    void PlayRadio(const std::string& audioUrl);  // Plays the station; an empty address does nothing.
    void StopRadio();                             // Stops the player if it is playing.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Expo::Platform::Subscription m_error;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
