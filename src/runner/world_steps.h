// The visitor-script steps of the shared world, parsed and run apart from the others so
// that the general steps stay one table:
//
//   joystick up for 2s                 hold the joystick (up, down, left, right, up-left,
//                                      up-right, down-left, down-right, or "DX,DY") for a time
//   drag camera 120 0                  drag a finger across the rotation panel (pixels)
//   wait room [N] [within 20s]         until in a room of the realtime service (with N players)
//   wait inside HallEntrance           until the avatar is inside that trigger (name or tag)
//   wait near Fountain [2.5]           until the avatar is within that many metres (default 2)
//   wait request ["Nadia"]             until the chat request panel shows (a request from that name)
//   wait message "hello"               until the chat window's conversation holds that text
//   wait chat "Rafi"                   until that player's plate offers its chat button
//
// The waits for other visitors (wait room N, wait player, wait request, wait message, wait chat) pass in
// real time even on the fast-forward clock: what another process does comes no sooner.
//
// The transcript gains room lines (joined with the room name and player count, players
// entering and leaving, left) and a dump gains the avatar's position and zone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "runner/script.h"
#include "runner/transcript.h"

namespace Expo::Runner {

struct WorldWord {
    std::string text;
    bool quoted = false;
};
using DurationParser = std::function<std::optional<double>(const WorldWord&)>;

// Parses a world step: nullopt when keyword ("joystick", "drag", "wait room", ...) is none of
// them; otherwise the error text, empty when the step was filled in.
std::optional<std::string> ParseWorldStep(std::string_view keyword, const std::vector<WorldWord>& args,
                                          Step& step, const DurationParser& duration);
bool IsWorldStep(StepKind kind);

struct WorldStepResult {
    enum class Progress { Pending, Done, Failed } progress = Progress::Pending;
    std::string why;
};

// Runs world steps between frames; one per visit.
class WorldSteps {
public:
    void Begin(const Step& step);            // A world step starts.
    WorldStepResult Poll(const Step& step);  // Called every frame until done or failed.
    void Abort();                            // The step failed: a held joystick is released.
    static bool Holding();                   // A joystick is held now (frames are wanted).
    static std::string DumpLines();          // The avatar's position and zone, for a dump.

private:
    WorldStepResult PollJoystick(const Step& step);
    WorldStepResult PollDrag(const Step& step);

    bool m_pressed = false;
    double m_releaseAt = 0;
};

// Writes the realtime service's room events to the transcript.
class WorldObserver {
public:
    explicit WorldObserver(Transcript& transcript);  // Watches the service that is current now.

private:
    void RoomLine(const std::string& what);
    Transcript& m_transcript;
    std::vector<Platform::Subscription> m_events;
};

}  // namespace Expo::Runner
