/*
 * Plays a parsed script against the engine, one step at a time. Run calls BeginStep to set the
 * deadline and clear the step's state, then alternates Poll with one engine frame until the step
 * is done, fails or runs out of time. The Poll methods search the live UI afresh on each call and
 * keep no element between frames, so Pending just means another look after the next frame. A
 * failure of a running step goes through Fail, which drops what the step left open. Scene loads
 * report in through two subscriptions made in the constructor.
 */
#include "runner/visitor_runner.h"

#include "platform/photos.h"

#include <filesystem>
#include "platform/ui/format.h"

#include <algorithm>
#include <cstdio>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "runner/dev_outbox.h"
#include "runner/script_clock.h"
#include "runner/voice_steps.h"
#include "runner/world_steps.h"

namespace Expo::Runner {

using namespace Expo::Platform;

namespace {

double Now() {
    return Time::unscaledTime();
}

std::string Seconds(double s) {
    char text[32];
    // %g drops trailing zeros: 10.0 becomes "10s" and 0.25 stays "0.25s".
    std::snprintf(text, sizeof text, "%gs", s);
    return text;
}

// Run gives the kinds listed here one more frame once they are done. A kind left out falls to the
// default, and the next step would then look at the UI before the app has reacted.
bool IsActionStep(StepKind kind) {
    switch (kind) {
        case StepKind::Tap:
        case StepKind::Type:
        case StepKind::SetToggle:
        case StepKind::VoiceTransmit:
        case StepKind::VoiceMute:
        case StepKind::PressPopup:
        case StepKind::Back:
        case StepKind::Code:
        case StepKind::DragCamera:
            return true;
        default:
            return false;
    }
}

// The step as the transcript echoes it: as written, except typed text, which may be secret.
std::string EchoText(const Step& step) {
    if (step.kind == StepKind::Type) {
        return "type " + step.target.ToString() + " (" + std::to_string(step.text.size()) + " characters)";
    }
    return step.source;
}

std::string Name(const Target& target) {
    return UI::Quote(target.ToString());
}

// The target's visible match, or null with what is missing.
GameObject* FindVisible(const Target& target, std::string& why) {
    // One object can match through several of its components, so each object is collected once, in
    // search order. Without the duplicate check, an object with three components would take the
    // numbers 1, 2 and 3.
    std::vector<GameObject*> visible;
    for (Component* c : UI::FindUIElements<Component>(target.path)) {
        GameObject& object = c->gameObject();
        if (UI::IsVisible(object) && std::find(visible.begin(), visible.end(), &object) == visible.end()) {
            visible.push_back(&object);
        }
    }
    // The index counts from 1 and must not be less. With two matches, 1 and 2 pick entries 0 and
    // 1, while 3 falls through to "only 2 visible matches".
    if (visible.size() >= static_cast<std::size_t>(target.index)) {
        return visible[static_cast<std::size_t>(target.index) - 1];
    }
    if (visible.empty()) {
        why = "no visible element " + UI::Quote(target.path);
    } else {
        why = "only " + std::to_string(visible.size()) + " visible match" +
              (visible.size() == 1 ? "" : "es") + " of " + UI::Quote(target.path);
    }
    return nullptr;
}

template <class T>
T* ElementOn(GameObject& object) {
    // The object's own component wins over one below it, so a path may name the control itself or
    // a parent that holds it.
    if (T* own = object.GetComponent<T>()) {
        return own;
    }
    return object.GetComponentInChildren<T>();
}

// Popups that are up (not being hidden), in the order they were created.
std::vector<UI::UIPopup*> OpenPopups() {
    std::vector<UI::UIPopup*> open;
    for (UI::UIPopup* popup : FindObjectsOfType<UI::UIPopup>(true)) {
        // A popup that is being destroyed or hidden can still turn up in the search, so it is
        // filtered out here. One that is still opening may stay in the list, and callers test
        // isVisible() before they accept it.
        if (!popup->gameObject().IsDestroyPending() && popup->isShownInDump() && !popup->isHiding() &&
            UI::IsVisible(popup->gameObject())) {
            open.push_back(popup);
        }
    }
    return open;
}

std::string ButtonLabel(const UI::Button& button) {
    return UI::Text::StripMarkup(button.labelText());
}

}  // namespace

VisitorRunner::VisitorRunner(Engine& engine, Transcript& transcript, RunnerOptions options)
    : m_engine(engine), m_transcript(transcript), m_options(std::move(options)) {
    // Without an address m_outbox stays null, which is what PollCode and Fail test for.
    if (!m_options.backendBaseUrl.empty()) {
        m_outbox = std::make_unique<DevOutbox>(m_options.backendBaseUrl);
    }
    m_world = std::make_unique<WorldSteps>();
    // Both callbacks capture this, so their subscriptions are members and must not outlive the
    // runner.
    m_sceneLoaded = SceneManager::sceneLoaded().Subscribe(
        [this](Scene, LoadSceneMode) { m_loadFrame = Time::frameCount(); });
    m_sceneLoadFailed =
        SceneManager::sceneLoadFailed().Subscribe([this](const std::string& scene, const std::string& why) {
            // The first failure is kept and nothing clears it. It ends the visit at the next check
            // in Run, even if the load failed before Run was called.
            if (m_loadFailure.empty()) {
                m_loadFailure = "scene " + UI::Quote(scene) + " could not be loaded: " + why;
            }
        });
}

bool VisitorRunner::SceneStarting() const {
    // A load that completes in frame 57 holds input back while the count is 57; from 58 on steps
    // may act. The initial -1 means no load has been seen yet.
    return m_loadFrame >= 0 && Time::frameCount() <= m_loadFrame;
}

VisitorRunner::~VisitorRunner() {
    // Fail leaves the failed step's wake-up set, so it is withdrawn here. The clock must therefore
    // outlive the runner.
    if (m_options.clock != nullptr) {
        m_options.clock->WakeAt(std::nullopt);
    }
}

// Closes whatever the step may have left open before reporting, whichever kind it was. The UI is
// dumped at once, before another frame can change what the visitor saw.
RunResult VisitorRunner::Fail(const Step& step, std::string reason) {
    m_waitingForOthers.Reset();
    m_world->Abort();
    if (m_outbox) {
        m_outbox->Cancel();
    }
    m_transcript.StepFailed(step.line, step.source, reason, UI::DumpVisibleUI());
    return RunResult{false, step.line, std::move(reason)};
}

// Asks for a frame at the step's deadline or at the next outbox read, whichever is earlier. With a
// deadline of 30 and a retry at 20.25, the wake-up is 20.25. The result is never earlier than now.
void VisitorRunner::Wake(double now) {
    if (m_options.clock == nullptr) {
        return;
    }
    double at = m_deadline;
    if (m_retryAt) {
        at = std::min(at, *m_retryAt);
    }
    m_options.clock->WakeAt(std::max(at, now));
}

RunResult VisitorRunner::Run(const Script& script) {
    // Returns before any step has run or any transcript line is written, with the line and text of
    // the first error.
    if (!script.ok()) {
        const ScriptError& first = script.errors.front();
        return RunResult{false, first.line, "the script has errors: " + first.ToString()};
    }
    for (const Step& step : script.steps) {
        if (m_engine.quitRequested()) {
            return Fail(step, "the app quit before this step");
        }
        // The kind and the element only: typed text may be a secret.
        Log::Info("script line " + std::to_string(step.line) + ": " + std::string(ToString(step.kind)) +
                  (step.target.path.empty() ? "" : " " + step.target.ToString()));
        if (m_options.echoSteps) {
            m_transcript.StepStarted(step.line, EchoText(step));
        }
        BeginStep(step);
        // A room wait with a count of 1 does not depend on others, so it may still be
        // fast-forwarded. The hold is taken per step and released when the step is done or in
        // Fail.
        if ((step.kind == StepKind::WaitRoom && step.count > 1) || step.kind == StepKind::WaitPlayer ||
            step.kind == StepKind::WaitVoice || step.kind == StepKind::WaitRequest ||
            step.kind == StepKind::WaitMessage || step.kind == StepKind::WaitChat) {
            m_waitingForOthers = m_engine.AddIoSource([] {}, [] { return true; });
        }
        // Quit is handled here and does not reach Poll. Any steps after it do not run, and the
        // visit counts as a success.
        if (step.kind == StepKind::Quit) {
            m_transcript.Finished("quit at line " + std::to_string(step.line));
            m_engine.Quit();
            return RunResult{true, 0, {}};
        }
        // Poll comes before the deadline test, so the frame that crosses the deadline still gets a
        // last look, and a step with a limit of 0 gets one look.
        for (;;) {
            Status status = Poll(step);
            // Tested before the status, because an action can be Done and still have started a
            // load that failed at once.
            if (!m_loadFailure.empty()) {
                return Fail(step, m_loadFailure);
            }
            if (status.progress == Progress::Done) {
                break;
            }
            if (status.progress == Progress::Failed) {
                return Fail(step, status.why);
            }
            const double now = Now();
            if (now >= m_deadline) {
                // For a sleep, reaching the deadline is the normal end and not a time-out.
                if (step.kind == StepKind::Sleep) {
                    break;
                }
                return Fail(step, status.why + " after " + Seconds(step.limit));
            }
            // The wake-up has to be set before the frame, since the clock reads it when it picks
            // the frame's length.
            Wake(now);
            m_engine.Step();
            // Tested ahead of the quit, so when both happen in one frame the reason names the
            // load.
            if (!m_loadFailure.empty()) {
                return Fail(step, m_loadFailure);
            }
            if (m_engine.quitRequested()) {
                return Fail(step, "the app quit while waiting: " + status.why);
            }
        }
        m_waitingForOthers.Reset();
        // Otherwise the finished step's limit would stay due and could still shape the length of
        // the frames that follow.
        if (m_options.clock != nullptr) {
            m_options.clock->WakeAt(std::nullopt);
        }
        if (IsActionStep(step.kind)) {
            m_engine.Step();
        }
        // The load may fail only in the extra frame above. Checking here blames the action that
        // just ran and not the step after it.
        if (!m_loadFailure.empty()) {
            return Fail(step, m_loadFailure);
        }
    }
    m_transcript.Finished(m_engine.quitRequested() ? "the app quit after the last step" : "script completed");
    return RunResult{true, 0, {}};
}

void VisitorRunner::BeginStep(const Step& step) {
    const double now = Now();
    // A sleep of 2 s begun at 14.0 ends at 16.0; other steps get their limit on top of the start
    // time.
    m_deadline = now + (step.kind == StepKind::Sleep ? step.seconds : step.limit);
    m_stepStartedAt = now;
    // m_codesTyped is left alone here. It has to last across steps, or a later code step could
    // type the same code again.
    m_retryAt.reset();
    m_codePhase = CodePhase::FindInput;
    m_code.clear();
    m_outboxError.clear();
    m_outboxSize = 0;
    m_world->Begin(step);
}

// Takes one look at the step and acts if it can. Run calls again after a Pending, so a case may
// return Pending only where repeating what it did is acceptable; after a completed action it must
// return Done or Failed.
VisitorRunner::Status VisitorRunner::Poll(const Step& step) {
    switch (step.kind) {
        case StepKind::Tap:
            return PollTap(step);
        case StepKind::Type:
            return PollType(step, step.text);
        case StepKind::SetToggle:
        case StepKind::VoiceTransmit:
        case StepKind::VoiceMute:
            return PollToggle(step);
        case StepKind::Sleep:
            // Has no end of its own; Run stops it at the deadline.
            return {Progress::Pending, "waiting"};
        case StepKind::WaitScene:
            return PollScene(step);
        case StepKind::WaitVisible:
            return PollVisible(step);
        case StepKind::WaitText:
            return PollText(step);
        case StepKind::WaitPopup:
            return PollPopup(step);
        case StepKind::PressPopup:
            return PollPress(step);
        case StepKind::Back:
            if (m_options.device == nullptr) {
                return {Progress::Failed, "there is no device to press the back key on"};
            }
            if (SceneStarting()) {
                return {Progress::Pending, "the scene is still starting"};
            }
            m_options.device->PressBackKey();
            return {Progress::Done, {}};
        case StepKind::Code:
            return PollCode(step);
        case StepKind::Dump: {
            std::string shown = UI::DumpVisibleUI();
            if (const std::string world = WorldSteps::DumpLines(); !world.empty()) {
                // A newline is added only when the UI text is not empty and does not already end
                // in one, so the world's lines start on a fresh line without a blank one before
                // them.
                shown += (shown.empty() || shown.back() == '\n' ? "" : "\n") + world;
            }
            m_transcript.Dump(step.line, shown);
            return {Progress::Done, {}};
        }
        case StepKind::Joystick:
        case StepKind::DragCamera:
        case StepKind::WaitRoom:
        case StepKind::WaitInside:
        case StepKind::WaitNear:
        case StepKind::WaitPlayer:
        case StepKind::WaitRequest:
        case StepKind::WaitMessage:
        case StepKind::WaitChat: {
            const WorldStepResult r = m_world->Poll(step);
            // The two Progress enums are separate types, so the values are mapped by name;
            // whatever is neither Done nor Failed counts as Pending.
            const Progress progress = r.progress == WorldStepResult::Progress::Done     ? Progress::Done
                                      : r.progress == WorldStepResult::Progress::Failed ? Progress::Failed
                                                                                        : Progress::Pending;
            return {progress, r.why};
        }
        case StepKind::Quit:
            return {Progress::Done, {}};
        case StepKind::Screenshot: {
            if (!m_options.screenshot) {
                return {Progress::Failed, "this client has no renderer to take screenshots with"};
            }
            if (Result<void> saved = m_options.screenshot(step.text); !saved) {
                return {Progress::Failed, "no screenshot was taken: " + saved.Error()};
            }
            return {Progress::Done, {}};
        }
        case StepKind::WaitVoice: {
            const VoiceObserver* voices = VoiceObserver::Current();
            if (voices == nullptr) {
                return {Progress::Failed, "this client has no voice output to listen to"};
            }
            // The voice must be heard during this step: one last heard at 19.8 does not satisfy a
            // step begun at 20.0.
            if (voices->LastHeard(step.text) < m_stepStartedAt) {
                return {Progress::Pending, "the voice of " + UI::Quote(step.text) + " is not heard"};
            }
            return {Progress::Done, {}};
        }
        case StepKind::PickFile: {
            // The visitor's next choice in the picker or the file dialog; a relative name
            // is one of the app's content files (data/).
            const std::string path = std::filesystem::path(step.text).is_absolute()
                                         ? step.text
                                         : std::string(EXPO_DATA_DIR) + "/" + step.text;
            // Both get the same answer, so the step works whichever of the two the app opens.
            Platform::Photos::TheGallery().SetPickAnswer(path);
            Platform::Photos::TheFileDialog().SetAnswer(path);
            return {Progress::Done, {}};
        }
    }
    return {Progress::Failed, "unknown step"};
}

// Each miss is Pending and not Failed, since a later frame may bring the element, and the latest
// reason is the one Run reports at the time-out. The pointer is meant for use within the same poll
// only, because the next frame may destroy the element.
template <class T>
T* VisitorRunner::Reach(const Step& step, Ready ready, const char* notA, Status& wait) const {
    if (ready != Ready::Shown && SceneStarting()) {
        wait = {Progress::Pending, "the scene is still starting"};
        return nullptr;
    }
    std::string why;
    GameObject* object = FindVisible(step.target, why);
    if (object == nullptr) {
        wait = {Progress::Pending, why};
        return nullptr;
    }
    T* element = ElementOn<T>(*object);
    if (element == nullptr) {
        wait = {Progress::Pending, Name(step.target) + notA};
        return nullptr;
    }
    if (ready == Ready::TakesInput && !element->IsInteractable()) {
        wait = {Progress::Pending, Name(step.target) + " does not take input"};
        return nullptr;
    }
    return element;
}

VisitorRunner::Status VisitorRunner::PollTap(const Step& step) {
    Status wait;
    UI::Selectable* selectable = Reach<UI::Selectable>(step, Ready::TakesInput, " cannot be tapped", wait);
    if (selectable == nullptr) {
        return wait;
    }
    // A refused tap is tried again after the next frame, until one is accepted or the limit
    // passes.
    if (!selectable->OnPointerClick(UI::PointerEventData{})) {
        return {Progress::Pending, Name(step.target) + " ignored the tap"};
    }
    return {Progress::Done, {}};
}

VisitorRunner::Status VisitorRunner::PollType(const Step& step, const std::string& text) {
    Status wait;
    UI::InputField* input = Reach<UI::InputField>(step, Ready::TakesInput, " is not a text input", wait);
    if (input == nullptr) {
        return wait;
    }
    Ref<UI::InputField> field(input);
    input->OnPointerClick(UI::PointerEventData{});
    if (field && !field->text().empty()) {
        field->SetText("");  // Select all and delete, as a person replacing the text would.
    }
    // The most the field held while typing: an end-of-edit handler may empty it (a chat input
    // sends and clears itself), which is not the field refusing the text.
    std::string kept;
    // After typing "hello" the longest value is 5 bytes, so a handler that then empties the field
    // does not shrink it. On equal length the later value wins.
    const Subscription typed = field->onValueChanged.Subscribe([&kept](const std::string& t) {
        if (t.size() >= kept.size()) {
            kept = t;
        }
    });
    // The next poll starts over: it clears the field and types the whole text again.
    if (field && !field->Type(text)) {
        return {Progress::Pending, Name(step.target) + " does not take input"};
    }
    // A shortened text is a warning and not a failure: if 6 of 8 bytes were kept, the step is
    // still done.
    if (field && kept != text) {
        // The field filtered or cut the text; say so without echoing it (it may be secret).
        Log::Warning("script line " + std::to_string(step.line) + ": " + step.target.ToString() + " kept " +
                     std::to_string(kept.size()) + " of " + std::to_string(text.size()) +
                     " typed bytes");
    }
    return {Progress::Done, {}};
}

VisitorRunner::Status VisitorRunner::PollToggle(const Step& step) {
    Status wait;
    // A toggle already as asked needs no input, so it is not required to take any.
    UI::Toggle* toggle = Reach<UI::Toggle>(step, Ready::Started, " is not a toggle", wait);
    if (toggle == nullptr) {
        return wait;
    }
    if (toggle->isOn() == step.on) {
        return {Progress::Done, {}};
    }
    if (!toggle->IsInteractable()) {
        return {Progress::Pending, Name(step.target) + " does not take input"};
    }
    Ref<UI::Toggle> handle(toggle);
    toggle->Tap();
    // The tap may run handlers that destroy the toggle, and one that is gone counts as done. A
    // toggle that did not change fails at once, because Pending would tap it again on every frame.
    if (handle && handle->isOn() != step.on) {
        return {Progress::Failed, Name(step.target) + " stayed " + (step.on ? "off" : "on") + " when tapped"};
    }
    return {Progress::Done, {}};
}

VisitorRunner::Status VisitorRunner::PollScene(const Step& step) {
    Scene scene = SceneManager::GetSceneByName(step.text);
    if (scene.IsValid() && scene.isLoaded()) {
        return {Progress::Done, {}};
    }
    return {Progress::Pending, "scene " + UI::Quote(step.text) + " is not loaded (active scene " +
                                   UI::Quote(SceneManager::GetActiveScene().name()) + ")"};
}

VisitorRunner::Status VisitorRunner::PollVisible(const Step& step) {
    std::string why;
    if (FindVisible(step.target, why) != nullptr) {
        return {Progress::Done, {}};
    }
    return {Progress::Pending, why};
}

VisitorRunner::Status VisitorRunner::PollText(const Step& step) {
    for (UI::Text* text : FindObjectsOfType<UI::Text>()) {
        // Looks for a part of the text, with case respected and markup removed, so "Welcome" also
        // matches "Welcome back".
        if (text->isActiveAndEnabled() && UI::IsVisible(text->gameObject()) &&
            UI::Text::StripMarkup(text->text()).find(step.text) != std::string::npos) {
            return {Progress::Done, {}};
        }
    }
    return {Progress::Pending, "no visible text holds " + UI::Quote(step.text)};
}

VisitorRunner::Status VisitorRunner::PollPopup(const Step& step) {
    std::vector<UI::UIPopup*> open = OpenPopups();
    std::string seen;
    for (UI::UIPopup* popup : open) {
        const std::string title = UI::Text::StripMarkup(popup->title());
        // A title must match in full, unlike the text in PollText; an empty step text accepts any
        // popup.
        if (step.text.empty() || title == step.text) {
            if (popup->isVisible()) {
                return {Progress::Done, {}};
            }
        }
        // A popup with the right title that is still opening is listed too, so the reason can name
        // the very popup the step waits for.
        seen += (seen.empty() ? "" : ", ") + UI::Quote(title);
    }
    std::string why =
        step.text.empty() ? std::string("no popup is up") : "no popup " + UI::Quote(step.text) + " is up";
    if (!seen.empty()) {
        why += " (up: " + seen + ")";
    }
    return {Progress::Pending, why};
}

VisitorRunner::Status VisitorRunner::PollPress(const Step& step) {
    if (SceneStarting()) {
        return {Progress::Pending, "the scene is still starting"};
    }
    std::vector<UI::UIPopup*> open = OpenPopups();
    if (open.empty()) {
        return {Progress::Pending, "no popup is up"};
    }
    // Only this popup is tried, even if one beneath it has the wanted button.
    UI::UIPopup* popup = open.back();  // The newest one is on top.
    if (!popup->isVisible()) {
        return {Progress::Pending,
                "the popup " + UI::Quote(UI::Text::StripMarkup(popup->title())) + " is still opening"};
    }
    std::string labels;
    for (const Ref<UI::Button>& handle : popup->buttons) {
        UI::Button* button = handle.get();
        if (button == nullptr || !UI::IsVisible(button->gameObject())) {
            continue;
        }
        const std::string label = ButtonLabel(*button);
        labels += (labels.empty() ? "" : ", ") + UI::Quote(label);
        // With no label given, the first visible button is taken. Labels passed over are kept for
        // the message at the end.
        if (!step.text.empty() && label != step.text) {
            continue;
        }
        // The search stops at the first match, so a second button with the same label is not tried
        // in its place.
        if (!button->IsInteractable()) {
            return {Progress::Pending, "the popup's button " + UI::Quote(label) + " does not take input"};
        }
        // The click may close the popup, so nothing here touches the button or the popup
        // afterwards.
        button->Click();
        return {Progress::Done, {}};
    }
    if (step.text.empty()) {
        return {Progress::Pending,
                "the popup " + UI::Quote(UI::Text::StripMarkup(popup->title())) + " has no button"};
    }
    return {Progress::Pending, "the popup " + UI::Quote(UI::Text::StripMarkup(popup->title())) +
                                   " has no button " + UI::Quote(step.text) +
                                   (labels.empty() ? "" : " (buttons: " + labels + ")")};
}

// Moves through FindInput, Read, Reading and Type over several polls. The answer to a read moves
// it on from Reading, either to Type with a new code or back to Read with a retry time.
VisitorRunner::Status VisitorRunner::PollCode(const Step& step) {
    if (!m_outbox) {
        return {Progress::Failed, "no backend address to read one-time codes from"};
    }
    switch (m_codePhase) {
        case CodePhase::FindInput: {
            // Only that the input is there: typing the code waits for the rest.
            Status wait;
            if (Reach<UI::InputField>(step, Ready::Shown, " is not a text input", wait) == nullptr) {
                return wait;
            }
            // Falling through starts the first read in the same poll that found the input.
            m_codePhase = CodePhase::Read;
            [[fallthrough]];
        }
        case CodePhase::Read: {
            // Until the retry time the step just waits; Wake has asked the clock for a frame at
            // that moment.
            if (m_retryAt && Now() < *m_retryAt) {
                break;
            }
            m_retryAt.reset();
            // Set before the call, so an answer that arrives during the call is not overwritten.
            // While in Reading, further polls start no second read.
            m_codePhase = CodePhase::Reading;
            // The contact is copied into the callback, because the answer may come in a later
            // frame.
            m_outbox->Read(step.text, [this, contact = step.text](Result<DevOutbox::Codes> codes) {
                if (!codes.Ok()) {
                    m_outboxError = codes.Error();
                    m_codePhase = CodePhase::Read;
                    m_retryAt = Now() + m_options.outboxRetrySeconds;
                    return;
                }
                m_outboxError.clear();
                m_outboxSize = codes->size();
                // A contact not seen before starts at 0, so any code already in the outbox counts
                // as new. If 2 were there when one was typed, the step waits for a third. Should 4
                // be there by then, the last is typed and the third is skipped.
                const std::size_t typed = m_codesTyped[contact];
                if (codes->size() > typed) {
                    m_code = codes->back();
                    m_codePhase = CodePhase::Type;
                } else {
                    m_codePhase = CodePhase::Read;
                    m_retryAt = Now() + m_options.outboxRetrySeconds;
                }
            });
            break;
        }
        case CodePhase::Reading:
            break;
        case CodePhase::Type: {
            // If the field does not take the code yet, the phase stays at Type and the next poll
            // tries the same code without another read.
            Status status = PollType(step, m_code);
            if (status.progress == Progress::Done) {
                // Counted only once the code has been typed, so a step that fails before that
                // leaves the code available to a later one.
                m_codesTyped[step.text] = m_outboxSize;
                m_code.clear();
            }
            return status;
        }
    }
    // The last read error stays as the reason until a read succeeds, so a time-out reports why the
    // outbox could not be read.
    if (!m_outboxError.empty()) {
        return {Progress::Pending, m_outboxError};
    }
    return {Progress::Pending, "no new one-time code for " + UI::Quote(step.text) + " in the outbox"};
}

}  // namespace Expo::Runner
