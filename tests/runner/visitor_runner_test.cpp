// The runner driving small test scenes the way a visitor would: taps, typing,
// toggles, waits with time limits, popups, the back key, scene changes, codes from
// the outbox and the app quitting.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/log.h"
#include "platform/media.h"
#include "platform/ui.h"
#include "runner/observer.h"
#include "runner/script_clock.h"
#include "runner/transcript.h"
#include "runner/visitor_runner.h"
#include "support/case_name.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;
using namespace Expo::Runner;

namespace {

// What the test scene's controls did, for the assertions.
struct Record {
    // Counts value changes of the Phone field alone.
    int changes = 0;
    // Finished edits of Phone and Otp in order; those from Otp carry the prefix "otp " to tell
    // them apart.
    std::vector<std::string> endEdits;
    // Clicks on Send in the Form scene or on Go in the Wired scene.
    int sends = 0;
    // Set by the Go button: true if its click came before StartWired::Start had run.
    bool tappedBeforeStart = false;
};

// Reads the back key each frame, as a scene's controller would.
class BackKeyReader : public Component {
public:
    // Borrowed from the fixture, and null until BuildForm assigns it.
    Device* device = nullptr;
    Ref<Text> status;

protected:
    // Polls on every frame, so a key press that lasts a single frame is still seen. The text it
    // sets stays, which lets a later "wait text" step find it.
    void Update() override {
        if (device != nullptr && device->GetBackKeyDown() && status) {
            status->SetText("back pressed");
        }
    }
};

// Wires its button in Start, as scene controllers that find their collaborators do.
class StartWired : public Component {
public:
    // Lets the Go button tell whether the scene had started when it was clicked.
    bool started = false;

protected:
    void Start() override { started = true; }
};

// Shows "Ready" three seconds after the scene starts.
class LateText : public Component {
public:
    Ref<Text> label;

protected:
    // The delay counts from Start, so "wait text Ready within 5s" has to keep looking for about
    // three seconds before it succeeds.
    void Start() override {
        Invoke(
            "ready", [this] { label->SetText("Ready"); }, 3.0);
    }
};

// Builds a popup from the template the fixture registers. Callback 0 belongs to OK and 1 to
// Cancel, following the order in which the template adds its buttons.
void ShowPopup(std::string title, std::string message, std::function<void()> onOk) {
    UIPopup* popup = UIPopup::Create("Test Popup");
    // An ASSERT in a void helper returns from the helper only; the calling test carries on with a
    // recorded failure.
    ASSERT_NE(popup, nullptr);
    popup->SetTitle(std::move(title));
    popup->SetMessage(std::move(message));
    // Both callbacks hold this handle by value and test it before use, because they run long after
    // this function has returned.
    Ref<UIPopup> handle(popup);
    // onOk runs after Hide is requested, and runs even if the handle is empty.
    popup->SetButtonCallback(0, [handle, onOk = std::move(onOk)] {
        if (handle) {
            handle->Hide();
        }
        onOk();
    });
    // Cancel only hides the popup, so the status text stays as it was.
    popup->SetButtonCallback(1, [handle] {
        if (handle) {
            handle->Hide();
        }
    });
    popup->Show();
}

// Sets up a whole app around scripted HTTP and a fast-forward clock, so tests measure engine time
// and need no network. Run plays a script against the Form scene, while out collects the
// transcript and record collects what the controls did.
struct RunnerFixture : ::testing::Test {
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    // Must be declared after http, since members are initialised in declaration order and this one
    // takes that pointer.
    Http::ScopedTransport scopedHttp{http};
    Device device;
    // Not owned: the engine holds the clock, so this pointer is valid only while the engine lives.
    ScriptClock* clock = nullptr;
    std::unique_ptr<Engine> engine;
    std::ostringstream out;
    std::unique_ptr<Transcript> transcript;
    std::unique_ptr<Observer> observer;
    std::vector<Subscription> sources;
    Record record;

    RunnerFixture() {
        Log::SetConsoleLevel("off");
        auto owned = std::make_unique<ScriptClock>(std::make_unique<FastForwardClock>(1.0 / 60.0));
        // Taken before the move on to the engine, which leaves owned null.
        clock = owned.get();
        clock->SetAnimatingCheck([] { return AnyViewAnimating(); });
        engine = std::make_unique<Engine>(std::move(owned));
        sources.push_back(engine->AddIoSource([this] { device.BeginFrame(); }, {}));
        // Polls the scripted transport from the engine's loop and tells the engine whether
        // requests are still outstanding.
        sources.push_back(engine->AddIoSource([this] { http->Poll(); }, [this] { return http->Busy(); }));
        // Device::Quit reaches the engine through this hook; the Exit button depends on it.
        device.onQuit = [this] { engine->Quit(); };
        transcript = std::make_unique<Transcript>(out);
        observer = std::make_unique<Observer>(*engine, *transcript);

        // OK is added before Cancel, which fixes the callback indexes ShowPopup uses and the order
        // in which failure messages list the buttons. Showing and hiding take a quarter of a
        // second each, so the steps have to cope with a popup in motion.
        PopupTemplates::Register("Test Popup", [](GameObject& root, UIPopup& popup) {
            popup.showDuration = 0.25f;
            popup.hideDuration = 0.25f;
            AddText(root, "Title", "");
            AddText(root, "Message", "");
            AddButton(root, "OkButton", "OK");
            AddButton(root, "CancelButton", "Cancel");
        });
        SceneManager::Register("Form", [this](Scene) { BuildForm(); });
        // The scene for NoTapLandsBeforeANewSceneHasStarted. Its button records at click time
        // whether Start had already run.
        SceneManager::Register("Wired", [this](Scene) {
            Canvas& canvas = CreateCanvas();
            StartWired& wired = canvas.gameObject().AddComponent<StartWired>();
            Ref<StartWired> handle(wired);
            AddButton(canvas.gameObject(), "Go", "Go").onClick.AddListener([this, handle] {
                // A handle that is gone counts as too early as well, so it cannot pass unnoticed.
                record.tappedBeforeStart = !handle || !handle->started;
                ++record.sends;
            });
        });
        // Throws after making a canvas, so the load fails halfway through building. The
        // exception's text has to turn up in the reason of the failed step.
        SceneManager::Register("Broken", [](Scene) {
            CreateCanvas();
            throw std::runtime_error("a template is missing");
        });
        SceneManager::Register("Second", [](Scene) {
            Canvas& canvas = CreateCanvas();
            AddText(canvas.gameObject(), "Title", "Second scene");
        });
    }

    // The observer was built on the engine and the sources were registered with it, so both go
    // before the engine does. The transcript and its stream are members destroyed later, so they
    // outlive the observer that writes to them.
    ~RunnerFixture() override {
        observer.reset();
        sources.clear();
        engine.reset();
        PopupTemplates::Remove("Test Popup");
    }

    // Builds the main scene with a control for each behaviour under test. Scripts find controls by
    // the names given here, so renaming one breaks the scripts that use it.
    void BuildForm() {
        Canvas& canvas = CreateCanvas();
        GameObject& root = canvas.gameObject();
        Text& status = AddText(root, "Status", "idle");
        InputField& phone = AddInputField(root, "Phone");
        phone.onValueChanged.AddListener([this](std::string) { ++record.changes; });
        phone.onEndEdit.AddListener([this](std::string text) { record.endEdits.push_back(text); });
        InputField& otp = AddInputField(root, "Otp", ContentType::Pin);
        otp.onEndEdit.AddListener([this](std::string text) { record.endEdits.push_back("otp " + text); });
        Toggle& remember = AddToggle(root, "Remember", "Remember me", false);
        // Refuses input beyond four characters, so typing "123456" leaves four of six and must
        // bring a warning.
        InputField& short_ = AddInputField(root, "Short");
        short_.characterLimit = 4;
        InputField& message = AddInputField(root, "Message");  // sends and empties itself, as a chat input
        message.onEndEdit.AddListener([ref = Ref<InputField>(message)](std::string) {
            if (ref) {
                ref->SetText("");
            }
        });

        // Male starts on in a group with Female. Tapping the toggle that is already on does not
        // turn it off, which is how "set Male off" comes to fail with "stayed on when tapped".
        GameObject& group = CreateUIObject("Gender", &root);
        ToggleGroup& genders = group.AddComponent<ToggleGroup>();
        AddToggle(group, "Male", "Male", true, &genders);
        AddToggle(group, "Female", "Female", false, &genders);

        // The listeners outlive this function, so they capture Ref copies instead of the local
        // references.
        Ref<Text> statusRef(status);
        Ref<InputField> phoneRef(phone);
        Ref<Toggle> rememberRef(remember);
        AddButton(root, "Send", "Send").onClick.AddListener([this, statusRef, phoneRef, rememberRef] {
            // With Remember on and 01711000000 typed, the status becomes "Sent 01711000000
            // remembered".
            ++record.sends;
            statusRef->SetText("Sent " + phoneRef->text() + (rememberRef->isOn() ? " remembered" : ""));
        });
        // The message carries markup on purpose: the transcript is expected to show it as "Really
        // send?".
        AddButton(root, "Warn", "Warn").onClick.AddListener([statusRef] {
            ShowPopup("Careful", "Really <b>send</b>?", [statusRef] {
                if (statusRef) {
                    statusRef->SetText("acknowledged");
                }
            });
        });
        // A single load, which replaces Form; AddZone below loads the same scene additively and
        // keeps Form.
        AddButton(root, "Next", "Next").onClick.AddListener([] { SceneManager::LoadSceneAsync("Second"); });
        AddButton(root, "GoWired", "Wired").onClick.AddListener([] {
            SceneManager::LoadSceneAsync("Wired");
        });
        // One clip plays and the other is meant to fail. The button names contain a blank, so
        // scripts must quote them.
        for (const char* clip : {"clip_20s_1fps.mp4", "not_a_video.mp4"}) {
            StreamingMediaPlayer& player = GameObject::Create(clip).AddComponent<StreamingMediaPlayer>();
            player.SetPath(std::string(EXPO_TEST_FIXTURES) + "/media/" + clip);
            Ref<StreamingMediaPlayer> playerRef(player);
            AddButton(root, std::string("Play ") + clip, "Play").onClick.AddListener([playerRef] {
                if (playerRef) {
                    playerRef->Play();
                }
            });
        }
        // No scene of this name is registered, so the load is bound to fail.
        AddButton(root, "GoMissing", "Missing").onClick.AddListener([] {
            SceneManager::LoadSceneAsync("Missing");
        });
        AddButton(root, "GoBroken", "Broken").onClick.AddListener([] {
            SceneManager::LoadSceneAsync("Broken");
        });
        AddButton(root, "AddZone", "Add zone").onClick.AddListener([] {
            SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
        });
        AddButton(root, "RemoveZone", "Remove zone").onClick.AddListener([] {
            SceneManager::UnloadSceneAsync("Second");
        });
        AddButton(root, "Exit", "Exit").onClick.AddListener([this] { device.Quit(); });
        // Visible but not interactable, which must fail differently from an element that cannot be
        // found.
        Button& locked = AddButton(root, "Locked", "Locked");
        locked.interactable = false;

        // Neither this panel nor the Secret button inside it may be found by a step or appear in a
        // dump.
        UIView& panel = AddView(root, "HiddenPanel", true);
        AddButton(panel.gameObject(), "Secret", "Secret");

        // Three entries share the path "List/Item", so only an index tells them apart: "#2" is the
        // second, and "#4" fails with "only 3 visible matches". Scripts name the Item, yet the
        // clickable button is its child, so the tap has to reach that child.
        GameObject& list = CreateUIObject("List", &root);
        for (int i = 1; i <= 3; ++i) {
            GameObject& item = CreateUIObject("Item", &list);
            // The index is captured by value, so each button keeps its own number after the loop
            // has moved on.
            AddButton(item, "Open", "Open " + std::to_string(i)).onClick.AddListener([statusRef, i] {
                statusRef->SetText("opened " + std::to_string(i));
            });
        }

        Text& late = AddText(root, "Late", "");
        root.AddComponent<LateText>().label = Ref<Text>(late);
        BackKeyReader& back = root.AddComponent<BackKeyReader>();
        back.device = &device;
        back.status = statusRef;
    }

    // Parses the text, starts loading Form and then lets the runner drive the engine. The load is
    // asynchronous, so a script may begin with "tap Warn" and rely on the step waiting for the
    // element. The device and clock in the options are overwritten with the fixture's own.
    RunResult Run(const std::string& text, RunnerOptions options = {}) {
        Script script = ParseScript(text);
        EXPECT_TRUE(script.ok()) << (script.ok() ? "" : script.errors.front().ToString());
        EXPECT_NE(SceneManager::LoadSceneAsync("Form"), nullptr);
        options.device = &device;
        options.clock = clock;
        VisitorRunner runner(*engine, *transcript, std::move(options));
        return runner.Run(script);
    }

    // Returns a placeholder instead of dereferencing null when the current scene has no Status
    // text.
    std::string Status() {
        Text* status = FindUIElement<Text>("Status");
        return status ? status->text() : "(no status)";
    }

    // Searches everything written so far, so it proves that a line exists but not its order.
    bool Has(const std::string& fragment) const { return out.str().find(fragment) != std::string::npos; }
};

}  // namespace

// "set" names a wanted state and is not a tap: the second "set Remember on" must leave the toggle
// on, or "remembered" would be missing from the sent text.
TEST_F(RunnerFixture, TypesTogglesAndTapsLikeAPerson) {
    RunResult r =
        Run("wait scene Form\n"
            "type Phone 0171\n"
            "type Phone 01711000000\n"
            "set Remember on\n"
            "set Remember on\n"
            "tap Send\n"
            "wait text \"Sent 01711000000 remembered\" within 1s\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    EXPECT_EQ(record.sends, 1);
    // The second "type" cleared the field (one change) before typing 11 characters.
    EXPECT_EQ(record.changes, 4 + 1 + 11);
    // One finished edit for each "type" step, holding the complete text and not one entry per
    // character.
    EXPECT_EQ(record.endEdits, (std::vector<std::string>{"0171", "01711000000"}));
    EXPECT_TRUE(Has("scene \"Form\""));
    EXPECT_TRUE(Has("end: script completed"));
}

// Message is empty after typing because its own listener cleared it, which is no refusal and must
// not warn. Short really did drop two bytes.
TEST_F(RunnerFixture, TypingWarnsOnlyWhenTheFieldRefusedSomeOfTheText) {
    // Has to exist before Run so that it sees what the runner logs.
    LogCapture log;
    RunResult r =
        Run("wait scene Form\n"
            "type Message \"hello there\"\n"
            "type Short 123456\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    EXPECT_FALSE(log.Contains("Message kept")) << log.Joined();
    EXPECT_TRUE(log.Contains("line 3: Short kept 4 of 6 typed bytes")) << log.Joined();
}

// The text appears after three seconds, so the wait must end neither before that nor as late as
// its five-second limit.
TEST_F(RunnerFixture, WaitsForLateTextWithinItsLimit) {
    RunResult r = Run("wait text Ready within 5s\n");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_GE(Time::unscaledTime(), 3.0);
    EXPECT_LT(Time::unscaledTime(), 5.0);
}

TEST_F(RunnerFixture, AWaitPastItsLimitFailsWithItsLineAndTheVisibleUi) {
    RunResult r =
        Run("# waiting for something that never comes\n"
            "wait scene Form\n"
            "wait text Welcome within 2s\n"
            "tap Send\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 3);
    EXPECT_NE(r.reason.find("no visible text holds \"Welcome\" after 2s"), std::string::npos) << r.reason;
    EXPECT_TRUE(Has("FAILED line 3: wait text Welcome within 2s: no visible text holds \"Welcome\" after 2s"))
        << out.str();
    EXPECT_TRUE(Has("visible UI:"));
    EXPECT_TRUE(Has("Button Send \"Send\""));  // the dump of what was on screen
    EXPECT_EQ(record.sends, 0);                // the steps after the failure did not run
    // The limit is engine time: two seconds after the wait began, not more.
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 0.25);
}

// Goes through the popup twice. Cancel must leave the status at "idle"; only OK may change it to
// "acknowledged".
TEST_F(RunnerFixture, PopupIsWaitedForPressedAndReported) {
    RunResult r =
        Run("tap Warn\n"
            "wait popup Careful within 1s\n"
            "press Cancel\n"
            "wait text idle\n"
            "tap Warn\n"
            "wait popup Careful within 1s\n"
            "press OK\n"
            "wait text acknowledged within 1s\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    const std::string transcript = out.str();
    const std::size_t shown = transcript.find("popup \"Careful\": \"Really send?\"");
    const std::size_t closed = transcript.find("popup closed \"Careful\"");
    ASSERT_NE(shown, std::string::npos) << transcript;
    ASSERT_NE(closed, std::string::npos) << transcript;
    // Both searches return the first match, so this compares the first showing with the first
    // closing.
    EXPECT_LT(shown, closed);
    EXPECT_EQ(Status(), "acknowledged");
}

// The reason lists the labels the popup does have, so a script's author can correct the name from
// the message alone.
TEST_F(RunnerFixture, PressingAButtonThePopupLacksFailsNamingItsButtons) {
    RunResult r = Run("tap Warn\npress Maybe within 1s\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.reason.find("has no button \"Maybe\" (buttons: \"OK\", \"Cancel\")"), std::string::npos)
        << r.reason;
    EXPECT_TRUE(Has("Popup \"Test Popup\""));  // the popup is in the failure's dump
}

TEST_F(RunnerFixture, TapsTheNthListEntryAndFollowsSceneChanges) {
    RunResult r =
        Run("tap List/Item#2\n"
            "wait text \"opened 2\"\n"
            "tap Next\n"
            "wait scene Second within 1s\n"
            "wait text \"Second scene\"\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    EXPECT_TRUE(Has("scene \"Second\""));
}

TEST_F(RunnerFixture, AdditiveScenesAreReportedAddedAndRemoved) {
    // The half-second wait gives the unload time to finish. Otherwise the last "wait scene Second"
    // could be met by the additive copy, before the single load had happened.
    RunResult r =
        Run("tap AddZone\n"
            "wait scene Second within 1s\n"
            "tap RemoveZone\n"
            "wait 0.5s\n"
            "tap Next\n"
            "wait scene Second within 1s\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    const std::string t = out.str();
    const std::size_t added = t.find("scene added \"Second\"");
    const std::size_t removed = t.find("scene removed \"Second\"");
    // Cannot match the two lines above, because there "added" or "removed" stands between "scene"
    // and the name.
    const std::size_t single = t.find("scene \"Second\"");
    ASSERT_NE(added, std::string::npos) << t;
    ASSERT_NE(removed, std::string::npos) << t;
    ASSERT_NE(single, std::string::npos) << t;
    EXPECT_LT(added, removed);
    EXPECT_LT(removed, single);
    // The single load replaced "Form" without reporting it as removed: it was never added.
    EXPECT_EQ(t.find("scene removed \"Form\""), std::string::npos) << t;
}

// Go is tapped as soon as the scene counts as loaded, the moment when a click could still come
// before Start.
TEST_F(RunnerFixture, NoTapLandsBeforeANewSceneHasStarted) {
    RunResult r = Run("tap GoWired\nwait scene Wired within 1s\ntap Go\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    // Shows that the click arrived; without it the next check would pass on the flag's default
    // value.
    EXPECT_EQ(record.sends, 1);
    EXPECT_FALSE(record.tappedBeforeStart);
}

TEST_F(RunnerFixture, BackKeyReachesTheAppForOneFrame) {
    RunResult r = Run("wait scene Form\nback\nwait text \"back pressed\" within 0.5s\n");
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
}

namespace {
// A script that must fail, the line it must stop at counted from 1, and a piece of the reason.
struct FailCase {
    const char* script;
    int line;
    const char* reason;
};
std::ostream& operator<<(std::ostream& out, const FailCase& c) {
    return out << c.script;
}
// RunnerFixture already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class RunnerFailure : public RunnerFixture, public ::testing::WithParamInterface<FailCase> {};
}  // namespace

TEST_P(RunnerFailure, StopsAtTheLineWithTheReason) {
    const FailCase& c = GetParam();
    RunResult r = Run(c.script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_TRUE(Has("FAILED line " + std::to_string(c.line) + ": ")) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerFailure,
    ::testing::Values(
        FailCase{"wait scene Form\ntap Nowhere within 1s\n", 2, "no visible element \"Nowhere\""},
        FailCase{"tap Secret within 1s\n", 1, "no visible element \"Secret\""},
        FailCase{"tap Locked within 1s\n", 1, "\"Locked\" does not take input"},
        FailCase{"tap List/Item#4 within 1s\n", 1, "only 3 visible matches of \"List/Item\""},
        FailCase{"type Send hello within 1s\n", 1, "\"Send\" is not a text input"},
        FailCase{"set Status on within 1s\n", 1, "\"Status\" is not a toggle"},
        FailCase{"set Male off\n", 1, "\"Male\" stayed on when tapped"},
        FailCase{"wait scene Third within 1s\n", 1, "scene \"Third\" is not loaded"},
        FailCase{"wait popup within 1s\n", 1, "no popup is up"},
        FailCase{"tap Warn\nwait popup Other within 1s\n", 2, "no popup \"Other\" is up (up: \"Careful\")"},
        FailCase{"wait visible HiddenPanel within 1s\n", 1, "no visible element \"HiddenPanel\""},
        FailCase{"tap Exit\ntap Send\n", 2, "the app quit before this step"},
        FailCase{"wait scene Form\ncode Otp \"+8801711000000\"\n", 2, "no backend address"},
        FailCase{"wait scene Form\ntap GoMissing\n", 2,
                 "scene \"Missing\" could not be loaded: no scene of that name is registered"},
        FailCase{"wait scene Form\ntap GoBroken\nwait 5s\n", 3,
                 "scene \"Broken\" could not be loaded: its builder threw: a template is missing"}),
    [](const auto& info) { return TestSupport::CaseName(info.param.script, info.index); });

// The tap itself succeeds and no step follows it, so the runner has to notice the failed load
// before it reports completion.
TEST_F(RunnerFixture, AFailedSceneLoadNeverEndsAsCompleted) {
    RunResult r = Run("wait scene Form\ntap GoMissing\n");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(Has("end: script completed")) << out.str();
    EXPECT_TRUE(Has("scene \"Missing\" could not be loaded")) << out.str();  // the observer's line
}

// A stream that fails is reported in the transcript but does not fail the script, so the run still
// ends ok.
TEST_F(RunnerFixture, StreamsThatPlayOrFailAreInTheTranscript) {
    RunResult r = Run("tap \"Play clip_20s_1fps.mp4\"\ntap \"Play not_a_video.mp4\"\nwait 3s\n");
    ASSERT_TRUE(r.ok) << r.reason;
    const std::string media = std::string(EXPO_TEST_FIXTURES) + "/media/";
    EXPECT_TRUE(Has("stream playing \"" + media + "clip_20s_1fps.mp4\"\n")) << out.str();
    EXPECT_TRUE(Has("stream failed \"" + media + "not_a_video.mp4\": ")) << out.str();
}

// Typed text may be private, so the echo gives its length instead: 11 characters for the phone
// number. The script has no dump step, which would print the visible UI and could show the number
// again.
TEST_F(RunnerFixture, EchoesEachStepWithoutTypedText) {
    RunnerOptions options;
    options.echoSteps = true;
    RunResult r = Run("wait scene Form\ntype Phone 01711000000\ntap Send # go\n", options);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(Has("line 1: wait scene Form\n")) << out.str();
    EXPECT_TRUE(Has("line 2: type Phone (11 characters)\n")) << out.str();
    EXPECT_TRUE(Has("line 3: tap Send\n")) << out.str();
    EXPECT_FALSE(Has("01711000000")) << out.str();
}

// "quit" is a successful end: the run is ok, the engine is asked to quit and the tap after it
// never happens.
TEST_F(RunnerFixture, QuitEndsTheVisitAndTheAppQuittingAfterTheLastStepIsFine) {
    RunResult r = Run("quit\ntap Send\n");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(record.sends, 0);
}

// The app's own quit is fine here because no step is left. The failure table has the opposite
// case, where "tap Send" after "tap Exit" fails.
TEST_F(RunnerFixture, AnExitAsTheLastStepCompletesTheVisit) {
    RunResult r = Run("tap Exit\n");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(Has("end: the app quit after the last step"));
}

TEST_F(RunnerFixture, DumpPrintsTheVisibleUi) {
    RunResult r = Run("wait scene Form\ndump\n");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(Has("dump (line 2)"));
    EXPECT_TRUE(Has("Input Phone"));
    EXPECT_FALSE(Has("Secret"));  // hidden panel
}

TEST_F(RunnerFixture, CodeTypesANewCodeFromTheOutboxEachTime) {
    // The "+" of the contact must be sent as %2B. The match is exact, and a bare plus in a query
    // is often read as a blank.
    const std::string url = "http://127.0.0.1:9/dev/outbox?contact=%2B8801711000000";
    int reads = 0;
    // Answers every request and counts the reads, so the second code turns up only from the third
    // read on.
    http->Reply(
        HttpMatch::Exact("GET", url),
        [&reads](const HttpRequest&) {
            ++reads;
            // The first two reads find one code; later reads also find a second one.
            const char* body = reads <= 2
                                   ? R"({"statusCode":800200,"data":[{"code":"111111"}]})"
                                   : R"({"statusCode":800200,"data":[{"code":"111111"},{"code":"222222"}]})";
            return HttpResponse::FromStatus(200, body);
        },
        ScriptedHttpTransport::Times::Always);
    LogCapture log;
    RunnerOptions options;
    options.backendBaseUrl = "http://127.0.0.1:9";
    RunResult r =
        Run("wait scene Form\n"
            "code Otp \"+8801711000000\"\n"
            "code Otp \"+8801711000000\"\n",
            options);
    ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    // The first step uses up 111111. The second must not type it again, so it keeps reading until
    // 222222 appears.
    EXPECT_EQ(record.endEdits, (std::vector<std::string>{"otp 111111", "otp 222222"}));
    EXPECT_GE(reads, 3);  // the second step read again until a new code came
    // Codes are secrets: neither the transcript nor the log shows them.
    EXPECT_FALSE(Has("111111"));
    EXPECT_FALSE(log.Contains("111111"));
    EXPECT_FALSE(log.Contains("222222"));
}

// The outbox answers properly but stays empty, so only the step's own two-second limit can end the
// polling.
TEST_F(RunnerFixture, CodeWithoutANewCodeFailsAfterItsLimit) {
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":[]})"),
                ScriptedHttpTransport::Times::Always);
    RunnerOptions options;
    options.backendBaseUrl = "http://127.0.0.1:9";
    RunResult r = Run("code Otp someone@example.com within 2s\n", options);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("no new one-time code for \"someone@example.com\""), std::string::npos)
        << r.reason;
}

TEST_F(RunnerFixture, ScriptWithErrorsDoesNotRun) {
    Script script = ParseScript("tap Send\nfly\n");
    VisitorRunner runner(*engine, *transcript);
    RunResult r = runner.Run(script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(record.sends, 0);
}
