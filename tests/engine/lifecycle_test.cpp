// Lifecycle callbacks, frame order and destruction of components and objects.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/recorder.h"
#include "platform/log.h"

using namespace Expo::Platform;
using EngineTest::Journal;
using EngineTest::Only;
using EngineTest::Recorder;

namespace {

// Writes one journal line per callback, plus one for a zero-delay timer and two from a coroutine,
// so a single frame shows how these phases interleave. Awake itself writes nothing.
class PhaseProbe : public Component {
public:
    explicit PhaseProbe(Journal& j) : m_journal(j) {}

protected:
    void Awake() override {
        // The zero delay does not run the callback inline. It fires in the first frame, after the
        // fixed step and before Update, as the expected list below shows.
        Invoke(
            "timer", [this] { m_journal.push_back("timer"); }, 0.0);
        // The coroutine runs up to its first wait inside this call. That part of Run writes
        // nothing, so the journal is still empty when Awake returns.
        StartCoroutine(Run());
    }
    void Start() override { m_journal.push_back("Start"); }
    void FixedUpdate() override { m_journal.push_back("FixedUpdate"); }
    void Update() override { m_journal.push_back("Update"); }
    void LateUpdate() override { m_journal.push_back("LateUpdate"); }
    void OnDisable() override { m_journal.push_back("OnDisable"); }
    void OnDestroy() override { m_journal.push_back("OnDestroy"); }

private:
    Task Run() {
        // Awake runs during AddComponent, before any frame, so this wait ends in the first
        // RunFrame, between Update and LateUpdate.
        co_await NextFrame();
        m_journal.push_back("task");
        // Waiting for the end of the frame from the task phase resumes in the same frame, after
        // LateUpdate, not one frame later.
        co_await EndOfFrame();
        m_journal.push_back("endOfFrame");
    }
    Journal& m_journal;
};

// Marks the point in the frame where the engine polls its I/O sources. It must outlive its
// registration, which the declaration order in the test below provides.
class FakeIo : public IoSource {
public:
    explicit FakeIo(Journal& j) : m_journal(j) {}
    void Poll() override { m_journal.push_back("poll"); }
    bool Busy() const override { return false; }

private:
    Journal& m_journal;
};

}  // namespace

TEST(EngineFrame, PhasesRunInTheDocumentedOrder) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    FakeIo io(j);
    // The handles stay in named locals until the test ends. Locals are destroyed in reverse order,
    // so this registration goes before io, and io before the engine.
    Subscription ioReg = engine.AddIoSource(io);
    Subscription fixedReg = engine.AddFixedStepSystem([&](double) { j.push_back("fixedSystem"); });
    GameObject& go = GameObject::Create("probe");
    PhaseProbe& probe = go.AddComponent<PhaseProbe>(j);
    // Destroy is called from the last phase that still runs user code in this frame. The component
    // is torn down in the same frame, so OnDisable and OnDestroy follow "hook" at once.
    Subscription hook = engine.AddEndOfFrameHook([&] {
        j.push_back("hook");
        Destroy(probe);
    });
    // Posted work is queued instead of being run here. It comes first in the next frame, ahead of
    // I/O polling.
    engine.Post([&] { j.push_back("posted"); });

    engine.RunFrame(0.02);  // Exactly one fixed step.

    // Start comes before the first FixedUpdate, and component fixed updates come before fixed-step
    // systems. The exact comparison also proves that no phase ran twice.
    const Journal expected = {"posted", "poll",      "Start",    "FixedUpdate", "fixedSystem",
                              "timer",  "Update",    "task",     "LateUpdate",  "endOfFrame",
                              "hook",   "OnDisable", "OnDestroy"};
    EXPECT_EQ(j, expected);
}

TEST(EngineLifecycle, ActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& go = GameObject::Create("a");
    go.AddComponent<Recorder>(j, "a");
    // Both callbacks ran inside AddComponent, with no frame in between. Start is left for the next
    // frame.
    EXPECT_EQ(j, (Journal{"a:Awake", "a:OnEnable"}));
    j.clear();
    engine.RunFrame(0.01);  // No fixed step yet.
    EXPECT_EQ(j, (Journal{"a:Start", "a:Update", "a:LateUpdate"}));
    j.clear();
    // Frame time accumulates: the first 0.01 s was too short for a fixed step, and the second
    // brings the total to 0.02 s, enough for one. Start is not repeated.
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST(EngineLifecycle, ComponentUnderInactiveParentWaitsForActivation) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    GameObject& child = GameObject::Create("child", &parent);
    // The child's own flag stays on while its effective state follows the parent, so the two
    // queries have to disagree here.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    child.AddComponent<Recorder>(j, "c");
    // Not even Awake may run under an inactive parent, so a whole frame must leave the journal
    // empty.
    engine.RunFrame(0.01);
    EXPECT_TRUE(j.empty());

    // The pending Awake and the OnEnable run inside this call, before the next frame begins.
    parent.SetActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(j, (Journal{"c:Awake", "c:OnEnable"}));
    j.clear();
    engine.RunFrame(0.01);
    // The prefix "c:S" lets only the Start line through. The update lines of the same frame are
    // left out on purpose.
    EXPECT_EQ(Only(j, "c:S"), (Journal{"c:Start"}));
}

TEST(EngineLifecycle, DeactivationIsHierarchicalAndAwakeRunsOnce) {
    Journal j;  // Outlives the engine: teardown still records.
    // With a 10 s step, frames of 0.01 s never add up to a fixed update, so the exact lists below
    // need no FixedUpdate lines.
    Engine engine{nullptr, EngineOptions{.fixedDeltaTime = 10.0}};  // No fixed steps.
    GameObject& root = GameObject::Create("root");
    GameObject& mid = GameObject::Create("mid", &root);
    GameObject& leaf = GameObject::Create("leaf", &mid);
    GameObject& hidden = GameObject::Create("hidden", &mid);
    // Switched off by its own flag before it gets a component, so its Recorder has not awoken when
    // the hierarchy is toggled later.
    hidden.SetActive(false);
    root.AddComponent<Recorder>(j, "root");
    mid.AddComponent<Recorder>(j, "mid");
    leaf.AddComponent<Recorder>(j, "leaf");
    hidden.AddComponent<Recorder>(j, "hidden");
    // One frame gets the pending Start calls out of the way, so the later lists hold only what the
    // toggling causes.
    engine.RunFrame(0.01);
    j.clear();

    // Callbacks run during the call, parent before child. "root" is above the change and "hidden"
    // was already off, so neither gets a line.
    mid.SetActive(false);
    EXPECT_EQ(j, (Journal{"mid:OnDisable", "leaf:OnDisable"}));
    EXPECT_FALSE(leaf.activeInHierarchy());
    j.clear();
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"root:Update", "root:LateUpdate"}));
    j.clear();

    mid.SetActive(true);
    EXPECT_EQ(j, (Journal{"mid:OnEnable", "leaf:OnEnable"}));  // No second Awake; "hidden" stays off.
    EXPECT_FALSE(hidden.activeInHierarchy());
    j.clear();
    // This is the first time the object becomes active in the hierarchy, so Awake was deferred
    // until now.
    hidden.SetActive(true);
    EXPECT_EQ(j, (Journal{"hidden:Awake", "hidden:OnEnable"}));
}

TEST(EngineLifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine{nullptr, EngineOptions{.fixedDeltaTime = 10.0}};  // No fixed steps.
    GameObject& parent = GameObject::Create("p");
    parent.SetActive(false);
    // The parent is inactive, so AddComponent does not awake the component. That leaves time to
    // disable it before its first activation.
    Recorder& r = GameObject::Create("o", &parent).AddComponent<Recorder>(j, "o");
    r.SetEnabled(false);
    // Activation awakes a disabled component but gives it no OnEnable. The frame that follows adds
    // neither Start nor Update.
    parent.SetActive(true);
    EXPECT_EQ(j, (Journal{"o:Awake"}));
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"o:Awake"}));
    EXPECT_FALSE(r.isActiveAndEnabled());

    // Start was kept pending while the component was disabled, and it runs in the next frame,
    // after OnEnable and before the first Update.
    r.SetEnabled(true);
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"o:Awake", "o:OnEnable", "o:Start", "o:Update", "o:LateUpdate"}));
    j.clear();
    // Disabling between frames takes effect at once: the following frame adds no Update or
    // LateUpdate.
    r.SetEnabled(false);
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"o:OnDisable"}));
}

TEST(EngineLifecycle, ComponentDisabledBeforeItsStartStartsAfterReenabling) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    Recorder& r = GameObject::Create("o").AddComponent<Recorder>(j, "o");
    // The component has already had Awake and OnEnable but no frame yet, so its Start is still
    // pending when it is switched off.
    r.SetEnabled(false);
    engine.RunFrame(0.01);
    // The journal also holds the Awake, OnEnable and OnDisable lines, so only the Start entries
    // are compared.
    EXPECT_EQ(Only(j, "o:Start"), Journal{});
    r.SetEnabled(true);
    engine.RunFrame(0.01);
    EXPECT_EQ(Only(j, "o:Start"), (Journal{"o:Start"}));
}

TEST(EngineDestroy, ObjectStaysUsableUntilFrameEnd) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine{nullptr, EngineOptions{.fixedDeltaTime = 10.0}};  // No fixed steps.
    GameObject& go = GameObject::Create("doomed");
    GameObject& child = GameObject::Create("child", &go);
    Recorder& r = go.AddComponent<Recorder>(j, "doomed");
    child.AddComponent<Recorder>(j, "child");
    Recorder& off = child.AddComponent<Recorder>(j, "off");
    // Already had its OnDisable here, so teardown must not send another. It did awake, so it is
    // still owed OnDestroy.
    off.SetEnabled(false);
    engine.RunFrame(0.01);
    j.clear();

    // These references do not keep their targets alive. They turn empty once the object, its
    // component and its child are gone.
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = r;
    Ref<GameObject> childRef = child;
    // Only marks the object. It, its components and its children can still be found until the
    // frame ends.
    Destroy(go);
    EXPECT_TRUE(go.IsDestroyPending());
    EXPECT_TRUE(goRef);
    EXPECT_EQ(go.GetComponent<Recorder>(), &r);
    EXPECT_EQ(go.FindChild("child"), &child);

    engine.RunFrame(0.01);
    // Updates still ran this frame; then OnDisable for the enabled ones, then OnDestroy for all awoken ones.
    const Journal expected = {"doomed:Update",    "child:Update",     "doomed:LateUpdate",
                              "child:LateUpdate", "doomed:OnDisable", "child:OnDisable",
                              "doomed:OnDestroy", "child:OnDestroy",  "off:OnDestroy"};
    EXPECT_EQ(j, expected);
    // From here on only the Refs and lookups by name or scene are used, because the plain
    // references above now point to destroyed objects.
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(goRef.get(), nullptr);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST(EngineDestroy, SingleComponentAndNeverAwokenComponent) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& go = GameObject::Create("o");
    Recorder& a = go.AddComponent<Recorder>(j, "a");
    Recorder& b = go.AddComponent<Recorder>(j, "b");
    GameObject& sleeping = GameObject::Create("sleeping");
    sleeping.SetActive(false);
    // The object was inactive before the component was added, so the component never awakes and
    // must write nothing, not even on destruction.
    sleeping.AddComponent<Recorder>(j, "never");
    j.clear();

    Destroy(a);
    Destroy(a);  // Twice is harmless.
    Destroy(sleeping);
    engine.RunFrame(0.01);
    // A component pending destruction still gets its full first frame, Start included, before
    // OnDisable and OnDestroy. The second Destroy call adds no second teardown.
    EXPECT_EQ(Only(j, "a:"), (Journal{"a:Start", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(Only(j, "never:"), Journal{});  // Never awoken: no OnDestroy.
    // Destroying one component leaves its object and the other component of the same type in
    // place.
    EXPECT_EQ(go.GetComponent<Recorder>(), &b);
    EXPECT_EQ(go.GetAllComponents().size(), 1u);
}

TEST(EngineDestroy, DestroyImmediateRunsCallbacksNow) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& go = GameObject::Create("o");
    go.AddComponent<Recorder>(j, "o");
    Ref<GameObject> ref = go;
    j.clear();
    // Unlike Destroy, this runs the teardown inside the call, so the Ref is already empty before
    // any frame runs.
    DestroyImmediate(go);
    EXPECT_EQ(j, (Journal{"o:OnDisable", "o:OnDestroy"}));
    EXPECT_FALSE(ref);
    // A later frame must not tear the object down again: the journal stays at its two lines.
    engine.RunFrame(0.01);
    EXPECT_EQ(j.size(), 2u);
}

namespace {

// Destroys its own object while its Update is still on the call stack, so the update loop loses an
// entry in the middle of a pass.
class SelfDestroyer : public Component {
protected:
    void Update() override { DestroyImmediate(gameObject()); }
};

// Lets an exception leave Update, to check that the engine catches it per component.
class Thrower : public Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST(EngineDestroy, DestroyImmediateOfItselfDuringUpdateIsSafe) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    // Created before "other", so there is a second component to update in the frame where this one
    // disappears.
    GameObject::Create("self").AddComponent<SelfDestroyer>();
    GameObject::Create("other").AddComponent<Recorder>(j, "other");
    engine.RunFrame(0.01);
    engine.RunFrame(0.01);
    // One update per frame: "other" is neither skipped in the frame of the removal nor run twice.
    EXPECT_EQ(Only(j, "other:Update").size(), 2u);
    EXPECT_EQ(GameObject::Find("self"), nullptr);
}

TEST(EngineLifecycle, ThrowingUpdateIsLoggedAndOthersStillRun) {
    Log::SetConsoleLevel("off");
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    // The capture exists before the frame that throws. It receives the message even though the
    // console level is off.
    LogCapture log;
    GameObject::Create("bad").AddComponent<Thrower>();
    GameObject::Create("good").AddComponent<Recorder>(j, "good");
    engine.RunFrame(0.01);
    EXPECT_EQ(Only(j, "good:Update").size(), 1u);
    EXPECT_TRUE(log.Contains("boom"));
    // The log has to name the object as well as carry the exception text, so the failing component
    // can be traced.
    EXPECT_TRUE(log.Contains("bad"));
}

TEST(EngineLifecycle, EngineTeardownDestroysEverything) {
    Journal j;
    {
        // The inner scope ends the engine before the checks, while the journal outside it is still
        // alive to receive the teardown lines.
        Engine engine;
        GameObject& kept = GameObject::Create("kept");
        kept.AddComponent<Recorder>(j, "kept");
        // "kept" is created first but torn down last: objects in the scene go before those marked
        // to survive loading.
        DontDestroyOnLoad(kept);
        GameObject::Create("plain").AddComponent<Recorder>(j, "plain");
        j.clear();
    }
    EXPECT_EQ(j, (Journal{"plain:OnDisable", "plain:OnDestroy", "kept:OnDisable", "kept:OnDestroy"}));
    EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(EngineLifecycle, ApplicationEventsReachAwokenComponents) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject::Create("a").AddComponent<Recorder>(j, "a");
    GameObject& off = GameObject::Create("off");
    off.SetActive(false);
    // Never awoken, so the application events below must not reach it.
    off.AddComponent<Recorder>(j, "off");
    j.clear();
    engine.SetApplicationFocus(false);
    engine.SetApplicationPause(true);
    EXPECT_FALSE(engine.quitRequested());
    // The Quit callback has been delivered by the time this returns. No frame is needed for it.
    engine.Quit();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(j, (Journal{"a:Unfocus", "a:Pause", "a:Quit"}));
    engine.Run();  // Returns at once: quit was requested.
}

namespace {

// Checks from Awake whether a grandchild can be found. The path starts below its own object, so
// Panel must already be a child and Button a child of Panel.
class SiblingFinder : public Component {
public:
    bool sawSibling = false;

protected:
    void Awake() override { sawSibling = gameObject().FindByPath("Panel/Button") != nullptr; }
};

}  // namespace

TEST(EngineTemplates, InstancesAreBuiltWholeBeforeAwake) {
    Log::SetConsoleLevel("off");
    Journal j;
    Engine engine;
    Templates::Register("Row", [&](GameObject& root) {
        // Added before Panel and Button exist. If Awake ran right here, as it does for a plain
        // active object, the lookup would fail.
        root.AddComponent<SiblingFinder>();
        GameObject& panel = GameObject::Create("Panel", &root);
        GameObject::Create("Button", &panel).AddComponent<Recorder>(j, "button");
        // Written last by the builder, so any Awake line before it would show that a component
        // awoke while the tree was incomplete.
        j.push_back("built");
    });
    GameObject& list = GameObject::Create("List");
    GameObject* a = Instantiate("Row", &list);
    GameObject* b = Instantiate("Row", &list);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Row");
    EXPECT_EQ(list.childCount(), 2u);
    EXPECT_TRUE(a->GetComponent<SiblingFinder>()->sawSibling);
    // Each Instantiate runs the builder again and then awakes the finished tree, so the same three
    // lines appear once per instance.
    EXPECT_EQ(
        j, (Journal{"built", "button:Awake", "button:OnEnable", "built", "button:Awake", "button:OnEnable"}));

    LogCapture log;
    // An unknown template name gives a null result and a log line with that name. Callers must
    // check the pointer.
    EXPECT_EQ(Instantiate("Missing", &list), nullptr);
    EXPECT_TRUE(log.Contains("Missing"));
    EXPECT_FALSE(Templates::Exists("Missing"));
    EXPECT_TRUE(Templates::Exists("Row"));
}

TEST(EngineObjects, FindByNamePathAndComponentsInChildren) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& canvas = GameObject::Create("Canvas");
    GameObject& panel = GameObject::Create("Panel", &canvas);
    GameObject& button = GameObject::Create("Button", &panel);
    GameObject& off = GameObject::Create("Off", &panel);
    off.SetActive(false);
    Recorder& hiddenRec = off.AddComponent<Recorder>(j, "off");
    Recorder& buttonRec = button.AddComponent<Recorder>(j, "button");

    // The path is relative to the object and leaves out its own name, while the global Find below
    // starts a path with the root's name.
    EXPECT_EQ(canvas.FindByPath("Panel/Button"), &button);
    EXPECT_EQ(canvas.FindByPath("Panel/Nope"), nullptr);
    EXPECT_EQ(canvas.transform().Find("Panel/Off"), &off.transform());
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), &button);
    // A bare name matches at any depth, not just among root objects.
    EXPECT_EQ(GameObject::Find("Button"), &button);
    EXPECT_EQ(GameObject::Find("Off"), nullptr);  // Inactive objects are not found globally.
    // Inactive objects are skipped unless true is passed, so only the button's component counts
    // here, and both do with the flag.
    EXPECT_EQ(canvas.GetComponentInChildren<Recorder>(), &buttonRec);
    EXPECT_EQ(canvas.GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(canvas.GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The search begins at the object itself, and an inactive starting object is still accepted.
    EXPECT_EQ(off.GetComponentInParent<Recorder>(), &hiddenRec);
    EXPECT_EQ(button.scene(), canvas.scene());
}

TEST(EngineObjects, ReparentingKeepsWorldPoseAndRefusesCycles) {
    Engine engine;
    Log::SetConsoleLevel("off");
    GameObject& a = GameObject::Create("a");
    a.transform().SetLocalPosition({10, 0, 0});
    a.transform().SetLocalScale({2, 2, 2});
    GameObject& b = GameObject::Create("b");
    b.transform().SetPosition({12, 4, 0});
    // The world position (12, 4, 0) is kept, so the local one becomes ((12 - 10) / 2, 4 / 2) = (1,
    // 2). World scale also stays 1, which puts the point (1, 0, 0) at x = 13.
    b.SetParent(&a);
    EXPECT_NEAR(b.transform().position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(b.transform().localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.transform().localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.transform().lossyScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.transform().TransformPoint({1, 0, 0}).x, 13.0f, 1e-4f);

    LogCapture log;
    // b is already a child of a, so this would close a loop. The call is refused with a log line
    // and a remains a root.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot parent"));

    // Forward is +Z without rotation, and 90 degrees about Y turns it to +X.
    a.transform().SetEulerAngles({0, 90, 0});
    const glm::vec3 f = a.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.z, 0.0f, 1e-4f);
}

TEST(EngineObjects, MovingUnderInactiveParentDisables) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& off = GameObject::Create("off");
    off.SetActive(false);
    GameObject& o = GameObject::Create("o");
    o.AddComponent<Recorder>(j, "o");
    j.clear();
    // The object's own flag does not change, but its effective state does, so OnDisable runs
    // inside SetParent.
    o.SetParent(&off);
    EXPECT_EQ(j, (Journal{"o:OnDisable"}));
    // Back at the root it becomes active again. It awoke earlier, so only OnEnable follows.
    o.SetParent(nullptr);
    EXPECT_EQ(j, (Journal{"o:OnDisable", "o:OnEnable"}));
}
