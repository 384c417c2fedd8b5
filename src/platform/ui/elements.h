// UI elements: labels, images, buttons, toggles and groups, text inputs, scroll
// areas, plus the selection state and layout hooks they share.
//
// Every element is a component on a game object; its name is the object's name.
// An element is interactable when its own flag is set, it is enabled, its object
// is active in the hierarchy and no CanvasGroup above it turns interaction off.
// Taps on non-interactable elements do nothing and report false.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/rect.h"
#include "platform/world3d/texture.h"

namespace Expo::Platform::UI {

// Base of every UI element: a kind word and a state line for the visible-UI dump.
class UIElement : public Component {
public:
    virtual std::string_view Kind() const = 0;  // Short kind word shown in dumps ("Button", "Text").
    virtual std::string DumpState() const { return {}; }  // State shown after the name (may be empty).
    RectTransform& rectTransform();                       // This object's rectangle; added when missing.
};

// Something drawn in a colour.
class Graphic : public UIElement {
public:
    Color color = Color::White();  // Tint.
    bool raycastTarget = true;     // Catches taps.
};

enum class TextKind {
    Standard,  // The plain UI text component.
    Pro,       // The richer text component (mesh text); same behaviour here.
};

// A text label. Rich-text markup (<b>, <color=#f00>, ...) is kept as given.
class Text : public Graphic {
public:
    // Width of one character relative to the font size in the width estimate.
    static constexpr float kCharacterWidthFactor = 0.5f;
    // Line height relative to the font size.
    static constexpr float kLineHeightFactor = 1.2f;

    TextKind textKind = TextKind::Standard;  // Which of the two text components this stands for.
    float fontSize = 36.f;                   // Font size in UI units.

    const std::string& text() const { return m_text; }            // The text as set, markup included.
    void SetText(std::string text) { m_text = std::move(text); }  // Replaces the text.

    float preferredWidth() const;   // Widest line: visible characters x font size x width factor.
    float preferredHeight() const;  // Lines x font size x line height factor.
    float pixelsPerUnit() const;    // Pixels per UI unit (the canvas scale factor, 1 without a canvas).

    static std::string StripMarkup(std::string_view text);    // The text without rich-text tags.
    // Length of the rich-text tag that starts at `at` ('<', an optional '/', a letter or '#',
    // anything but angle brackets, '>'), or 0 when none starts there ("a < b" is text).
    static std::size_t MarkupTagLength(std::string_view text, std::size_t at);
    static std::size_t VisibleLength(std::string_view line);  // UTF-8 characters of a line without tags.
    static float PreferredWidthOf(std::string_view text, float fontSize);  // Estimate for any text.

    std::string_view Kind() const override { return "Text"; }
    std::string DumpState() const override;

private:
    std::string m_text;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

// A picture (sprite) or plain colour, optionally partly filled (progress bars).
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;      // Picture shown; null shows the plain colour.
    ImageType type = ImageType::Simple;  // Filled images show fillAmount in the dump.
    bool preserveAspect = false;         // Keeps the sprite's aspect ratio.

    float fillAmount() const { return m_fill; }  // 0..1.
    void SetFillAmount(float amount);            // Clamped to 0..1.

    std::string_view Kind() const override { return "Image"; }
    std::string DumpState() const override;

private:
    float m_fill = 1.f;
};

// A texture shown as is (video frames, camera feeds, downloaded pictures).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;  // Picture shown, or null.

    std::string_view Kind() const override { return "RawImage"; }
    std::string DumpState() const override;
};

// Details of a tap.
struct PointerEventData {
    int clickCount = 1;  // Taps in a row (2 for a double tap).
};

// An element that takes taps and may be selected.
class Selectable : public UIElement {
public:
    bool interactable = true;  // Own flag; see IsInteractable for the full rule.

    bool IsInteractable() const;  // Own flag, enabled, active in the hierarchy and allowed by groups.
    // A tap on this element: returns whether it did something. Overridden by elements with
    // their own tap behaviour (buttons, toggles, click routers); the default only selects.
    virtual bool OnPointerClick(const PointerEventData& data);
};

// The process-wide current selection (the element being edited or last tapped).
class EventSystem {
public:
    static GameObject* currentSelectedGameObject();         // Selected object, or null (also once destroyed).
    static void SetSelectedGameObject(GameObject* object);  // Selects an object (null clears).
};

// Sends a tap to the first Selectable on the object; false when there is none or it ignored the tap.
bool SendPointerClick(GameObject& object, const PointerEventData& data = {});

// A push button.
class Button : public Selectable {
public:
    Event<> onClick;  // Raised by a tap; Clear() removes every listener.

    bool Click();                   // Raises onClick when interactable; returns whether it fired.
    Text* label() const;            // First Text on this object or below it (inactive too), or null.
    std::string labelText() const;  // The label's text, or empty.

    bool OnPointerClick(const PointerEventData& data) override;
    std::string_view Kind() const override { return "Button"; }
    std::string DumpState() const override;
};

class Toggle;

// Keeps at most one toggle on among its members (exactly one unless allowSwitchOff).
// Only members that are active and enabled take part. A value change of a member
// switches the others off before the member's own onValueChanged is raised.
class ToggleGroup : public UIElement {
public:
    bool allowSwitchOff = false;  // All members may be off.

    void RegisterToggle(Toggle& toggle);    // Adds a member (called by Toggle::SetGroup).
    void UnregisterToggle(Toggle& toggle);  // Removes a member.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);  // Turns every other member off.
    bool AnyTogglesOn() const;                                      // Some active member is on.
    std::vector<Toggle*> ActiveToggles() const;                     // Active members that are on.
    void SetAllTogglesOff(bool sendCallback = true);  // Turns every member off (even without allowSwitchOff).
    void EnsureValidState();  // Without allowSwitchOff and none on: turns the first active member on.

    std::string_view Kind() const override { return "ToggleGroup"; }

protected:
    void Start() override;  // EnsureValidState once the scene's members have joined.

private:
    std::vector<Ref<Toggle>> m_toggles;
};

// An on/off switch, optionally in a group.
class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;  // Raised with the new value when it changes (not by ...WithoutNotify).

    bool isOn() const { return m_isOn; }  // Current value.
    void SetIsOn(bool on);                // Changes the value, honouring the group; notifies on change.
    void SetIsOnWithoutNotify(bool on);   // Same without raising onValueChanged.
    ToggleGroup* group() const { return m_group.get(); }  // Its group, or null.
    void SetGroup(ToggleGroup* group);                    // Joins a group (null: leaves it).
    bool Tap();           // What a tap does: flips the value when interactable; false when ignored.
    Text* label() const;  // First Text on this object or below it (inactive too), or null.

    bool OnPointerClick(const PointerEventData& data) override;
    std::string_view Kind() const override { return "Toggle"; }
    std::string DumpState() const override;

protected:
    void OnEnable() override;   // Re-asserts the group rule when an "on" member comes back.
    void OnDestroy() override;  // Leaves the group.

private:
    friend class ToggleGroup;
    void Set(bool on, bool sendCallback);

    bool m_isOn = false;
    Ref<ToggleGroup> m_group;
};

enum class ContentType {
    Standard,       // Any text.
    IntegerNumber,  // Digits, with an optional leading '-'.
    DecimalNumber,  // Digits, one '.', an optional leading '-'.
    Alphanumeric,   // Letters and digits.
    EmailAddress,   // Letters, digits and the characters allowed in e-mail addresses; no spaces.
    Pin,            // Digits only, shown masked.
    Password,       // Any text, shown masked.
};

// A single-line text input.
class InputField : public Selectable {
public:
    Event<std::string> onValueChanged;  // Raised with the whole text after each change.
    Event<std::string> onEndEdit;       // Raised with the text when editing ends.

    ContentType contentType = ContentType::Standard;  // Which characters are accepted.
    int characterLimit = 0;                           // Most characters (UTF-8); 0 = unlimited.
    Ref<Text> textComponent;                          // Label that shows the text (masked if secret).
    Ref<Text> placeholder;                            // Label shown while empty.

    const std::string& text() const { return m_text; }  // Current text.
    void SetText(std::string text);               // Filters and cuts the text; notifies when it changed.
    void SetTextWithoutNotify(std::string text);  // Same without raising onValueChanged.
    // Types like a person: one change per accepted character, then one end of edit.
    // Returns false (and does nothing) when not interactable.
    bool Type(std::string_view text);
    bool EndEdit();                   // Ends editing now (raises onEndEdit); false when not interactable.
    bool isSecret() const;            // Password or PIN: shown masked.
    std::string displayText() const;  // The text as shown: one '*' per character when secret.
    bool Accepts(std::string_view current, std::string_view character) const;  // The character may follow.

    bool OnPointerClick(const PointerEventData& data) override;
    std::string_view Kind() const override { return "Input"; }
    std::string DumpState() const override;

private:
    std::string Filter(std::string_view text) const;
    void Apply(std::string text, bool notify);
    void Refresh();

    std::string m_text;
};

// A scrolling area over a content rectangle. Normalized positions are 0..1 (0 = bottom / left).
class ScrollRect : public UIElement {
public:
    Ref<RectTransform> content;     // The moving content panel.
    Ref<RectTransform> viewport;    // The visible window (this object's rectangle when null).
    bool horizontal = false;        // Scrolls sideways.
    bool vertical = true;           // Scrolls up and down.
    Event<Vector2> onValueChanged;  // Raised when the normalized position changes.

    Vector2 normalizedPosition() const { return m_position; }            // Both axes.
    void SetNormalizedPosition(Vector2 position);                        // Clamped; notifies on change.
    float verticalNormalizedPosition() const { return m_position.y; }    // 0 = bottom, 1 = top.
    void SetVerticalNormalizedPosition(float y);                         // Same for one axis.
    float horizontalNormalizedPosition() const { return m_position.x; }  // 0 = left, 1 = right.
    void SetHorizontalNormalizedPosition(float x);                       // Same for one axis.

    std::string_view Kind() const override { return "Scroll"; }
    std::string DumpState() const override;

private:
    Vector2 m_position{0.f, 1.f};
};

// Padding inside a layout container.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// A container that places its children. Subclasses compute sizes in the input steps and
// place children in the setting steps; the base runs them on Rebuild.
class LayoutGroup : public UIElement {
public:
    RectOffset padding;  // Space kept inside the container's edges.

    virtual void CalculateLayoutInputHorizontal() {}  // Horizontal sizes are computed.
    virtual void CalculateLayoutInputVertical() {}    // Vertical sizes are computed.
    virtual void SetLayoutHorizontal() {}             // Children are placed horizontally.
    virtual void SetLayoutVertical() {}               // Children are placed vertically.
    void Rebuild();                                   // Runs the four steps in order.

    std::vector<RectTransform*> rectChildren();  // Active children's rectangles, in order.
    // Places a child along one axis (0 = x from the left, 1 = y from the top) with the given size;
    // the child's anchors move to the container's top-left corner.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);

    std::string_view Kind() const override { return "Layout"; }

protected:
    void OnEnable() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }  // Layout follows children added during the frame.
};

// Recomputes layouts on demand ("force a layout update").
class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(
        RectTransform& root);  // Every active group below root: sizes inner first, placement outer first.
};

}  // namespace Expo::Platform::UI
