// The process's sound output: where every sound the client makes is heard (the stall
// radio, voices routed to it). Sounds are 20 ms frames of 48 kHz mono PCM, as voices
// are, each on a stream of its own; headless the output is a mixed WAV file and a level
// meter per stream (HeadlessVoiceOutput), in the window the SDL audio device.
#pragma once

#include <memory>

#include "platform/voice.h"

namespace Expo::Platform::Sound {

void SetOutput(std::shared_ptr<VoiceOutput> output);  // Where streams are heard; null: nowhere.
std::shared_ptr<VoiceOutput> Output();                // The output now, or null.
int NewStream();  // An id of its own for a stream, below every voice speaker's (negative).

}  // namespace Expo::Platform::Sound
