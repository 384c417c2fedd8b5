/*
 * Turns the level meters of a headless voice output into transcript lines and a last-heard time
 * for each speaker's name. A poll installed on the engine compares each meter's frame count with
 * the count it saw before: a voice starts with fresh frames that are loud enough, and stops once
 * none has come for kQuietSeconds. The newest observer registers itself in a file-wide pointer,
 * through which other code reaches it.
 */
#include "runner/voice_steps.h"

#include <cstdio>

#include "platform/headless/voice_devices.h"
#include "platform/realtime.h"
#include "platform/ui/format.h"
#include "platform/voice.h"
#include "world/MultiplayerReferenceManager.h"

namespace Expo::Runner {

using namespace Expo::Platform;

namespace {

VoiceObserver* s_current = nullptr;

std::string PlayerName(int actor) {
    for (const RealtimePlayer& p : Realtime::Service().PlayerListOthers()) {
        if (p.actorNumber == actor && !p.nickName.empty()) {
            return p.nickName;
        }
    }
    return "player " + std::to_string(actor);
}

}  // namespace

VoiceObserver::VoiceObserver(Engine& engine, Transcript& transcript,
                             std::shared_ptr<HeadlessVoiceOutput> output)
    : m_transcript(transcript), m_output(std::move(output)) {
    m_poll = engine.AddIoSource([this] { Poll(); }, [] { return Transmitting(); });
    s_current = this;
}

VoiceObserver::~VoiceObserver() {
    // A newer observer may have taken the pointer over, so it is cleared only while it still names
    // this one.
    if (s_current == this) {
        s_current = nullptr;
    }
}

VoiceObserver* VoiceObserver::Current() {
    return s_current;
}

double VoiceObserver::LastHeard(const std::string& name) const {
    const auto it = m_lastByName.find(name);
    return it == m_lastByName.end() ? -1.0 : it->second;
}

bool VoiceObserver::Transmitting() {
    using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    GameObject* player = hub != nullptr ? hub->player.get() : nullptr;
    VoiceView* view = player != nullptr ? player->GetComponent<VoiceView>() : nullptr;
    Recorder* recorder = view != nullptr && view->IsRecorder() ? view->RecorderInUse() : nullptr;
    return recorder != nullptr && recorder->TransmitEnabled();
}

void VoiceObserver::Poll() {
    if (!m_output) {
        return;
    }
    const double now = Time::unscaledTime();
    for (const auto& [actor, level] : m_output->Levels()) {
        Stream& s = m_streams[actor];
        const std::uint64_t fresh = level.frames - s.framesSeen;
        s.framesSeen = level.frames;
        // Level alone is not enough: a meter without new frames would count as heard again from
        // its old level.
        if (fresh > 0 && level.lastRms >= kAudibleRms) {
            if (!s.speaking) {
                s.speaking = true;
                s.audibleFrames = 0;
                // Looked up once as the voice starts and kept, so the stop line names the same
                // speaker even if that player has left the room.
                s.name = PlayerName(actor);
                m_transcript.Line("voice of " + UI::Quote(s.name) + " heard");
            }
            s.audibleFrames += fresh;
            s.lastAudible = now;
            m_lastByName[s.name] = now;
        }
    }
    for (auto& [actor, s] : m_streams) {
        // Runs over the remembered streams, not the meters, so a speaker missing from Levels()
        // still gets a stop line.
        if (s.speaking && now - s.lastAudible >= kQuietSeconds) {
            s.speaking = false;
            char heard[48];
            // 120 audible frames of 0.02 s print as 2.4s; the quiet second before the stop is not
            // included.
            std::snprintf(heard, sizeof heard, ", %.1fs heard",
                          static_cast<double>(s.audibleFrames) * kFrameSeconds);
            m_transcript.Line("voice of " + UI::Quote(s.name) + " stopped" + heard);
        }
    }
}

}  // namespace Expo::Runner
