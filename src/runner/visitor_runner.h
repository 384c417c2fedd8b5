// Runs a parsed visitor script against the running client, step by step, between
// the engine's frames.
//
// - A step that finds what it needs at once acts at once (tap, type and set act on the
//   element's visible match, the first or the #N-th, once it takes input; press on the
//   newest popup once it is fully shown); otherwise the runner steps the engine frame
//   by frame and looks again, until the step's time limit ("within", default 10 s) has
//   passed in engine time. Then the step fails with its line number, the reason and
//   the visible UI, and the visit ends.
// - After each action (tap, type, set, press, back, code) one frame runs before the
//   next step, so the app reacts as it would to a person; and no action lands in the
//   frame a scene finished loading, before its components have started.
// - "type" replaces what the input holds: it clears it (one change) and then types
//   character by character (a change each) and ends the edit.
// - "code" reads the stand-in backend's outbox for the contact and waits for a code
//   it has not typed before (re-reading every retry interval), then types it like
//   "type". Codes are never written to the log or the transcript.
// - The visit also ends when the app quits: successfully if that was after the
//   last step, as a failure otherwise. "quit" ends the visit at once (the engine's
//   quit runs the app's quit callbacks).
// - A scene load that cannot happen (no such scene, its builder failed) fails the step
//   that caused it, or the one running when it happened: the app would sit behind its
//   loader for ever.
// - "screenshot" saves the screen as it is after the previous step's frame; a
//   renderer that cannot start fails the step with what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/result.h"
#include "runner/script.h"
#include "runner/transcript.h"

namespace Expo::Platform {
class Device;
}

namespace Expo::Runner {

class DevOutbox;
class ScriptClock;
class WorldSteps;

struct RunResult {
    bool ok = false;
    int line = 0;        // Line of the step that failed (0 when none did).
    std::string reason;  // Why the visit did not complete; empty when it did.
};

struct RunnerOptions {
    Platform::Device* device = nullptr;  // Where "back" presses the key (none: "back" fails).
    ScriptClock* clock = nullptr;        // Woken at time limits, so fast-forward jumps to them.
    std::string backendBaseUrl;          // Stand-in backend for "code" (empty: "code" fails).
    double outboxRetrySeconds = 0.25;    // Engine time between two reads of the outbox.
    bool echoSteps = false;              // Each step goes into the transcript as it starts.
    // Saves a picture of the screen to a file (null: "screenshot" fails, as on a build without a renderer).
    std::function<Platform::Result<void>(const std::string& file)> screenshot;
};

class VisitorRunner {
public:
    VisitorRunner(Platform::Engine& engine, Transcript& transcript,
                  RunnerOptions options = {});  // The engine must be current.
    ~VisitorRunner();
    VisitorRunner(const VisitorRunner&) = delete;
    VisitorRunner& operator=(const VisitorRunner&) = delete;

    RunResult Run(const Script& script);  // Runs every step in order; a script with errors does not run.

private:
    enum class Progress { Pending, Done, Failed };
    struct Status {
        Progress progress = Progress::Pending;
        std::string why;  // Pending: what is missing; Failed: the reason.
    };
    // How far a step's element must be ready before the step goes on with it.
    enum class Ready {
        Shown,       // Visible.
        Started,     // Visible, and its scene has started.
        TakesInput,  // Visible, its scene has started, and it is interactable.
    };

    // The step's element as a T (on its visible match or below it), once it is ready;
    // null while it is not, with why the step waits in `wait` (notA: what to say when
    // the match carries no T, after the element's name).
    template <class T>
    T* Reach(const Step& step, Ready ready, const char* notA, Status& wait) const;

    void BeginStep(const Step& step);
    Status Poll(const Step& step);
    Status PollTap(const Step& step);
    Status PollType(const Step& step, const std::string& text);
    Status PollToggle(const Step& step);
    Status PollScene(const Step& step);
    Status PollVisible(const Step& step);
    Status PollText(const Step& step);
    Status PollPopup(const Step& step);
    Status PollPress(const Step& step);
    Status PollCode(const Step& step);
    RunResult Fail(const Step& step, std::string reason);
    void Wake(double now);
    bool SceneStarting() const;  // A scene finished loading in the latest frame.

    Platform::Engine& m_engine;
    Transcript& m_transcript;
    RunnerOptions m_options;
    std::unique_ptr<DevOutbox> m_outbox;
    std::unique_ptr<WorldSteps> m_world;
    Platform::Subscription m_sceneLoaded;
    Platform::Subscription m_sceneLoadFailed;
    // Held while a step waits for other visitors (a room with more players): they run in
    // processes of their own on the real clock, so a fast-forwarded wait must not jump.
    Platform::Subscription m_waitingForOthers;
    std::string m_loadFailure;      // Why a scene load failed during the visit; it ends the visit.
    std::int64_t m_loadFrame = -1;  // Frame in which the latest scene load completed.

    // State of the running step.
    double m_deadline = 0;
    double m_stepStartedAt = 0;  // Engine time (unscaled) at which the running step began.
    std::optional<double> m_retryAt;
    enum class CodePhase { FindInput, Read, Reading, Type } m_codePhase = CodePhase::FindInput;
    std::string m_code;                               // The code to type (secret).
    std::string m_outboxError;                        // Why the latest read failed.
    std::size_t m_outboxSize = 0;                     // Codes in the latest answer.
    std::map<std::string, std::size_t> m_codesTyped;  // Per contact: codes in the outbox when one was typed.
};

}  // namespace Expo::Runner
