// Writes what visitors meeting in a room notice to the transcript: a chat request shown
// on the request panel, the private messages of the room chat both ways (the opening
// space as "opened"), a message that could not be delivered, and a block shown in a
// conversation.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runner/transcript.h"

namespace Expo::Runner {

class ChatObserver {
public:
    ChatObserver(Platform::Engine& engine, Transcript& transcript);  // Watches the chat service current now.

private:
    void CheckPanels();  // once per frame, at its end

    Transcript& m_transcript;
    std::string m_request;                         // the request panel's text while shown
    std::map<std::string, std::string> m_blocked;  // block texts shown, per conversation
    std::vector<Platform::Subscription> m_events;
};

}  // namespace Expo::Runner
