// The screen, UI rectangles, canvases and opacity groups.
//
// Rectangle math follows the usual anchored model: a rectangle's anchors are
// fractions of its parent rectangle (the screen for a rectangle without a UI
// parent); its size is the anchor span of the parent plus sizeDelta; its pivot
// sits at the anchor reference point plus anchoredPosition. offsetMin/offsetMax
// are the lower-left and upper-right corners relative to the anchor corners.
// y points up. A root canvas always covers the screen.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.h"

namespace Expo::Platform {
class Camera;

// Size of the device screen in pixels (process-wide; 1080 x 1920 until changed).
class Screen {
public:
    static int width();                          // Pixels across.
    static int height();                         // Pixels down.
    static void SetSize(int width, int height);  // Changes the screen size (values below 1 count as 1).
};
}  // namespace Expo::Platform

namespace Expo::Platform::UI {

using Vector2 = glm::vec2;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};       // Lower-left anchor, fraction of the parent.
    Vector2 anchorMax{0.5f, 0.5f};       // Upper-right anchor, fraction of the parent.
    Vector2 pivot{0.5f, 0.5f};           // Fraction of this rectangle that anchoredPosition places.
    Vector2 anchoredPosition{0.f, 0.f};  // Pivot relative to the anchor reference point.
    Vector2 sizeDelta{100.f, 100.f};     // Size minus the anchor span of the parent.

    RectTransform* parentRect() const;         // Nearest parent object's rectangle, or null.
    Vector2 parentSize() const;                // Size of the parent rectangle (the screen without one).
    Vector2 size() const;                      // Width and height of this rectangle.
    float width() const { return size().x; }   // Width of this rectangle.
    float height() const { return size().y; }  // Height of this rectangle.

    void SetSize(Vector2 size);                            // Sets width and height with the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);  // Axis 0 = width, 1 = height.
    void SetAnchors(Vector2 min, Vector2 max);             // Sets both anchors, keeping sizeDelta.
    void Stretch();                                        // Fills the parent: anchors 0..1, zero offsets.

    Vector2 offsetMin() const;         // Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMax() const;         // Upper-right corner relative to the upper-right anchor.
    void SetOffsetMin(Vector2 value);  // Moves the lower-left corner; the upper-right stays.
    void SetOffsetMax(Vector2 value);  // Moves the upper-right corner; the lower-left stays.

    Vector2 LocalCenter() const;          // Centre of this rectangle relative to the parent's centre.
    void SetLocalCenter(Vector2 center);  // Moves the rectangle so its centre is there.
    Vector2 LocalMin() const;             // Lower-left corner relative to the parent's centre.
    Vector2 LocalMax() const;             // Upper-right corner relative to the parent's centre.
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// Root of a UI tree; optionally drawn through a camera.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // How it is drawn.
    int sortingOrder = 0;                                    // Higher draws on top.
    float scaleFactor = 1.f;                                 // UI units per screen pixel.

    Camera* worldCamera() const;          // Camera it renders with, or null.
    void SetWorldCamera(Camera* camera);  // Renders with this camera (null: none).
    bool isRootCanvas() const;            // No canvas above it.

private:
    Ref<Camera> m_camera;
};

// Shown flags of many groups in one place. A list that filters thousands of its
// entries at each keystroke writes one byte per entry here instead of touching
// every entry's group, which lives elsewhere in memory.
class GroupTable {
public:
    explicit GroupTable(std::size_t slots = 0) : m_shown(slots, 1) {}
    std::size_t size() const { return m_shown.size(); }
    bool IsShown(std::size_t slot) const { return slot < m_shown.size() && m_shown[slot] != 0; }
    void SetShown(std::size_t slot, bool shown) {
        if (slot < m_shown.size()) {
            m_shown[slot] = shown ? 1 : 0;
        }
    }  // Out-of-range slots are ignored.

private:
    std::vector<std::uint8_t> m_shown;
};

// Opacity and input switch over a subtree. Alpha 0 hides the subtree from the dump.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;                // Opacity 0..1 multiplied into the subtree.
    bool interactable = true;         // False makes every element below it non-interactable.
    bool blocksRaycasts = true;       // False lets taps pass through the subtree.
    bool ignoreParentGroups = false;  // Parent groups above this one have no effect on its subtree.
    // With a table, a hidden slot acts as alpha 0 with input off, whatever the fields say.
    std::shared_ptr<const GroupTable> table;
    std::uint32_t tableSlot = 0;
    bool HiddenByTable() const { return table != nullptr && !table->IsShown(tableSlot); }
};

// Effective group state at an object: product of alphas and conjunction of the flags,
// up to the nearest group that ignores its parents.
struct GroupState {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const GameObject& object);  // Combined CanvasGroups of the object and parents.

}  // namespace Expo::Platform::UI
