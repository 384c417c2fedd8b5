// Animators, materials, cameras and render targets, audio sources, textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/ui/rect.h"
#include "platform/world3d.h"

using namespace Expo::Platform;

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with its own engine and object.
// The frame step 0.125 is a binary fraction, so times such as 0.25 or 0.375 add up exactly and can
// be compared with EXPECT_DOUBLE_EQ.
struct WorldFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    // Members are initialised in the order they are declared, so this must stay below the engine:
    // the object is created in the world the engine has set up.
    GameObject& object = GameObject::Create("Avatar");
};

}  // namespace

// ---- animator ----

TEST_F(WorldFixture, AnimatorStoresDeclaredParametersByType) {
    Animator& a = object.AddComponent<Animator>();
    a.AddParameter("walk", AnimatorParameterType::Bool);
    // The third argument is the starting value. Where it is left out, as for "walk", the parameter
    // starts as false.
    a.AddParameter("speed", AnimatorParameterType::Float, 0.5f);
    a.AddParameter("variant", AnimatorParameterType::Int, 2);
    a.AddParameter("wave", AnimatorParameterType::Trigger);
    EXPECT_FALSE(a.GetBool("walk"));
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 0.5f);
    EXPECT_EQ(a.GetInteger("variant"), 2);

    a.SetBool("walk", true);
    a.SetFloat("speed", 1.25f);
    a.SetInteger("variant", -1);
    a.SetTrigger("wave");
    EXPECT_TRUE(a.GetBool("walk"));
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 1.25f);
    EXPECT_EQ(a.GetInteger("variant"), -1);
    EXPECT_TRUE(a.IsTriggerSet("wave"));
    a.ResetTrigger("wave");
    EXPECT_FALSE(a.IsTriggerSet("wave"));
}

TEST_F(WorldFixture, AnimatorRefusesUnknownNamesAndWrongTypesWithAWarning) {
    Animator& a = object.AddComponent<Animator>();
    // Starting at 1, that is true, makes the refused writes visible: they carry false and 0, so
    // either one would flip the value if it got through.
    a.AddParameter("walk", AnimatorParameterType::Bool, 1);
    // The capture has to exist before the refused calls, because the checks at the end search the
    // messages they log.
    LogCapture log;
    a.SetBool("Walk", false);  // wrong case: another name
    EXPECT_TRUE(a.GetBool("walk"));
    a.SetFloat("walk", 0);  // wrong type
    EXPECT_TRUE(a.GetBool("walk"));
    // Reading an undeclared name gives 0 and is logged as well.
    EXPECT_EQ(a.GetInteger("missing"), 0);
    EXPECT_TRUE(log.Contains("'Walk'"));
    EXPECT_TRUE(log.Contains("is a bool, not a float"));
    EXPECT_TRUE(log.Contains("'missing'"));
}

TEST_F(WorldFixture, AnimatorTriggersDriveTransitionsAndAreConsumed) {
    Animator& a = object.AddComponent<Animator>();
    a.AddParameter("wave", AnimatorParameterType::Trigger);
    // The arguments are the state to leave, the state to enter and the trigger that causes it; "*"
    // stands for any state to leave.
    a.AddTransition("Idle", "Wave", "wave");
    a.AddTransition("*", "Idle", "reset");  // undeclared trigger: never fires
    std::vector<std::string> states;
    a.stateChanged.AddListener([&](std::string s) { states.push_back(s); });
    a.Play("Walk");
    // Two frames pass in "Walk", which has no way out on "wave". The trigger must survive them, or
    // the later switch to "Idle" would have nothing to react to.
    a.SetTrigger("wave");
    engine.Advance(0.25);
    EXPECT_EQ(a.currentState(), "Walk");  // no transition from Walk: the trigger waits
    EXPECT_TRUE(a.IsTriggerSet("wave"));
    a.Play("Idle");
    // One frame is enough: "Idle" has a transition on the waiting trigger, and taking it clears
    // the trigger.
    engine.Advance(0.125);
    EXPECT_EQ(a.currentState(), "Wave");
    EXPECT_FALSE(a.IsTriggerSet("wave"));
    // Both Play calls and the triggered transition are reported, once per change and in order.
    EXPECT_EQ(states, (std::vector<std::string>{"Walk", "Idle", "Wave"}));
}

TEST_F(WorldFixture, AnimationEventsReachListeners) {
    Animator& a = object.AddComponent<Animator>();
    std::vector<std::string> events;
    Subscription sub = a.animationEvent.Subscribe([&](std::string e) { events.push_back(e); });
    a.FireEvent("Footstep");
    // Reset ends the subscription, so the second event finds no listener and the list keeps its
    // single entry.
    sub.Reset();
    a.FireEvent("Ignored");
    EXPECT_EQ(events, (std::vector<std::string>{"Footstep"}));
}

// ---- materials ----

TEST(MaterialTest, NamedPropertiesWithDefaults) {
    Material m("Wall");
    EXPECT_FALSE(m.HasProperty("_Color"));
    // A colour that was never set reads as white, although HasProperty says it is absent.
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    m.SetColor("_Color", Color::Red());
    m.SetColor("_BorderColor", Color::Blue());
    m.SetFloat("_Glossiness", 0.3f);
    auto logo = std::make_shared<Texture2D>(4, 2);
    // The main texture is the property "_MainTex" and the plain colour is "_Color", so the short
    // accessors and the named ones read and write the same values.
    m.SetMainTexture(logo);
    EXPECT_EQ(m.color(), Color::Red());
    EXPECT_EQ(m.GetColor("_BorderColor"), Color::Blue());
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.3f);
    EXPECT_EQ(m.GetTexture("_MainTex"), logo);
    EXPECT_EQ(m.mainTexture(), logo);
    // Setting a null texture removes the property instead of storing an empty one, which is why
    // HasProperty turns false below.
    m.SetTexture("_MainTex", nullptr);
    EXPECT_EQ(m.mainTexture(), nullptr);
    EXPECT_FALSE(m.HasProperty("_MainTex"));
}

TEST_F(WorldFixture, RendererInstancesLeaveTheSharedMaterialAlone) {
    auto shared = std::make_shared<Material>("Carpet");
    shared->SetColor(Color::Gray());
    Renderer& first = object.AddComponent<Renderer>();
    Renderer& second = GameObject::Create("Other").AddComponent<Renderer>();
    first.SetSharedMaterial(shared);
    second.SetSharedMaterial(shared);

    // The first call to material() gives this renderer its own copy, and later calls return that
    // same copy. Code that only wants to read the common material should use sharedMaterial(),
    // which makes no copy.
    Material* own = first.material();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(first.material(), own);  // made once
    own->SetColor(Color::Green());
    EXPECT_EQ(shared->color(), Color::Gray());
    EXPECT_EQ(second.sharedMaterial()->color(), Color::Gray());
    EXPECT_TRUE(first.isInstanced(0));
    EXPECT_FALSE(second.isInstanced(0));
    // Changing the shared material reaches every renderer that still shares it.
    second.sharedMaterial()->SetColor(Color::Black());
    EXPECT_EQ(shared->color(), Color::Black());
    // The copy is cut off from its source: it keeps its green after the shared material has turned
    // black.
    EXPECT_EQ(first.material()->color(), Color::Green());
}

// ---- cameras ----

TEST_F(WorldFixture, RenderTargetsHaveTheirSizeAndTheClearColour) {
    Camera& camera = object.AddComponent<Camera>();
    camera.backgroundColor = Color::Blue();
    // Without a target texture the camera takes its size from the screen; with one it takes the
    // size of the texture.
    EXPECT_EQ(camera.pixelWidth(), Screen::width());
    camera.targetTexture = std::make_shared<RenderTexture>(256, 128);
    EXPECT_EQ(camera.pixelWidth(), 256);
    EXPECT_EQ(camera.pixelHeight(), 128);
    EXPECT_EQ(camera.targetTexture->rgba().size(), 256u * 128u * 4u);
    // Indices start at zero, so (255, 127) is the corner opposite (0, 0). A new target is clear
    // until a camera renders into it.
    EXPECT_EQ(camera.targetTexture->GetPixel(255, 127), Color::Clear());
    camera.Render();
    // Checking two opposite corners shows that the background colour fills the whole target and
    // not just its beginning.
    EXPECT_EQ(camera.targetTexture->GetPixel(0, 0), Color::Blue());
    EXPECT_EQ(camera.targetTexture->GetPixel(255, 127), Color::Blue());
}

TEST_F(WorldFixture, MainCameraIsFoundByTagAndScreenshotsHaveTheScreenSize) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject& other = GameObject::Create("Minimap");
    // This camera has no tag. It stays active while the main one is switched off below, which
    // shows that main() gives null and does not fall back to some other camera.
    other.AddComponent<Camera>();
    GameObject& mainObject = GameObject::Create("Main Camera");
    mainObject.SetTag("MainCamera");
    Camera& main = mainObject.AddComponent<Camera>();
    main.backgroundColor = Color::Red();
    EXPECT_EQ(Camera::main(), &main);
    mainObject.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainObject.SetActive(true);

    Screen::SetSize(720, 1280);
    auto shot = CaptureScreenshotAsTexture();
    EXPECT_EQ(shot->width(), 720);
    EXPECT_EQ(shot->height(), 1280);
    // Red is the background of the tagged camera, so the picture comes from that one.
    EXPECT_EQ(shot->GetPixel(10, 10), Color::Red());
    // The screen size is set through a static call and not through the fixture, so the test sets
    // it again for whatever runs next. A failed EXPECT does not leave the test, so this line is
    // still reached.
    Screen::SetSize(1080, 1920);
}

// ---- audio ----

TEST_F(WorldFixture, AudioSourcePlaysAClipToItsEndOrLoops) {
    AudioSource& source = object.AddComponent<AudioSource>();
    source.Play();
    EXPECT_FALSE(source.isPlaying());  // nothing to play
    // The clip lasts 0.5 seconds. It plays for 0.25, stands still during the paused second, then
    // gets 0.375 more; 0.625 is past the end, so playback stops.
    source.clip = AudioClip::Create("Bubble", 0.5);
    source.Play();
    engine.Advance(0.25);
    EXPECT_TRUE(source.isPlaying());
    source.Pause();
    engine.Advance(1.0);
    EXPECT_TRUE(source.isPaused());
    EXPECT_DOUBLE_EQ(source.time(), 0.25);
    source.UnPause();
    engine.Advance(0.375);
    EXPECT_FALSE(source.isPlaying());  // ended

    source.loop = true;
    source.Play();
    engine.Advance(0.75);
    EXPECT_TRUE(source.isPlaying());
    // Looping wraps the position: 0.75 seconds into a clip of 0.5 is 0.25 into the second round.
    EXPECT_DOUBLE_EQ(source.time(), 0.25);
    // Deactivating the object silences the source without a call to Stop.
    object.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(WorldFixture, StreamsPlayUntilStoppedAndVolumesCombine) {
    AudioSource& source = object.AddComponent<AudioSource>();
    // A source with a url needs no clip. A stream has no length to run out, so it still plays
    // after ten seconds.
    source.url = "https://radio.example/stream";
    source.SetVolume(0.5f);
    source.Play();
    engine.Advance(10.0);
    EXPECT_TRUE(source.isPlaying());
    AudioListener::SetVolume(0.5f);
    // The volume of the source is multiplied by that of the listener: 0.5 * 0.5 = 0.25. Muting
    // makes the product zero.
    EXPECT_FLOAT_EQ(source.effectiveVolume(), 0.25f);
    source.mute = true;
    EXPECT_FLOAT_EQ(source.effectiveVolume(), 0.f);
    // Values above 1 are clamped to 1.
    AudioListener::SetVolume(2.f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    // Stop rewinds to the start, whereas Pause keeps the position.
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
}

// ---- textures ----

TEST(TextureTest, ConvertsFromAndToDecodedPictures) {
    // Two pixels of four bytes in the order red, green, blue, alpha: an opaque red one and a blue
    // one with alpha 128.
    Image picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
    Texture2D texture(picture);
    EXPECT_EQ(texture.width(), 2);
    EXPECT_EQ(texture.GetPixel(0, 0), Color::Red());
    EXPECT_EQ(texture.GetPixel(1, 0), Color::FromBytes(0, 0, 255, 128));
    EXPECT_EQ(texture.GetPixel(2, 0), Color::Clear());  // outside
    const Image back = texture.ToImage();
    EXPECT_EQ(back.rgba, picture.rgba);

    // A short buffer is padded, never read past.
    Texture2D shortBuffer(2, 2, {1, 2, 3, 4});
    // Four pixels need 16 bytes and only 4 are given. The rest is filled with zeros, so the last
    // pixel reads as clear.
    EXPECT_EQ(shortBuffer.rgba().size(), 16u);
    EXPECT_EQ(shortBuffer.GetPixel(1, 1), Color::Clear());
}

TEST(ColorTest, ParsesHtmlColours) {
    // Accepted forms are three lengths after the '#'. Six digits get the alpha FF, four digits are
    // doubled one by one ("0f08" becomes 00 FF 00 88), and eight are taken as they are. A missing
    // '#', five digits or a letter beyond F is refused.
    struct Case {
        const char* text;
        bool ok;
        const char* hex;
    } cases[] = {
        {"#FF0000", true, "#FF0000FF"}, {"#0f08", true, "#00FF0088"}, {"#12345678", true, "#12345678"},
        {"FF0000", false, ""},          {"#12345", false, ""},        {"#GG0000", false, ""},
    };
    for (const Case& c : cases) {
        // Black is the marker for refused texts: the parser must leave its output argument
        // untouched when it returns false.
        Color color = Color::Black();
        EXPECT_EQ(Color::TryParseHtml(c.text, color), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(color.ToHex(), c.hex) << c.text;
        } else {
            EXPECT_EQ(color, Color::Black()) << c.text;
        }
    }
}
