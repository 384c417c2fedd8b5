// Marks the voice-chat networking object of the world scene; it has no behaviour
// of its own. Leaving the world destroys its object.
#pragma once

#include "platform/engine.h"

namespace Voice {

class VoiceManager : public Expo::Platform::Component {};

}  // namespace Voice
