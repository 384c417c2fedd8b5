/*
 * Works out sizes and positions of UI rectangles from anchors, pivot, position and size delta,
 * measured against the nearest ancestor with a rectangle or, failing that, the screen. Results are
 * not cached: queries that depend on the parent climb the tree again, so a changed ancestor or
 * screen size shows up in the next call. The setters solve the same equations backwards. The
 * effective group state is found by a similar climb through the parents.
 */
#include "platform/ui/rect.h"

#include <algorithm>

#include "platform/world3d/camera.h"

namespace Expo::Platform {

namespace {
int g_screenWidth = 1080;
int g_screenHeight = 1920;
}  // namespace

int Screen::width() {
    return g_screenWidth;
}

int Screen::height() {
    return g_screenHeight;
}

// Each side is at least 1, so SetSize(0, -5) gives a 1 by 1 screen.
void Screen::SetSize(int width, int height) {
    g_screenWidth = std::max(width, 1);
    g_screenHeight = std::max(height, 1);
}

}  // namespace Expo::Platform

namespace Expo::Platform::UI {

// Ancestors without a rectangle are skipped, so a plain grouping object does not interrupt the
// layout.
RectTransform* RectTransform::parentRect() const {
    for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (auto* r = p->GetComponent<RectTransform>()) {
            return r;
        }
    }
    return nullptr;
}

Vector2 RectTransform::parentSize() const {
    if (RectTransform* parent = parentRect()) {
        return parent->size();
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vector2 RectTransform::size() const {
    const Vector2 parent = parentSize();
    // A root canvas covers the screen whatever its own numbers say.
    if (parentRect() == nullptr && GetComponent<Canvas>() != nullptr) {
        return parent;
    }
    // The anchors claim a share of the parent and sizeDelta is added to it. In a parent 1000 wide,
    // anchors 0 to 1 with a delta of -40 give 960; equal anchors with a delta of 200 give 200.
    return parent * (anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSize(Vector2 size) {
    SetSizeWithCurrentAnchors(0, size.x);
    SetSizeWithCurrentAnchors(1, size.y);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) {
        return;
    }
    const Vector2 parent = parentSize();
    // Solves the formula in size() for sizeDelta. With a parent of 1000 and anchors 0.25 to 0.75,
    // a wanted size of 600 stores 600 - 500 = 100. The result holds for the present parent size
    // only; a later resize changes the rectangle unless the anchors coincide.
    sizeDelta[axis] = size - parent[axis] * (anchorMax[axis] - anchorMin[axis]);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

// Distance from the lower-left anchor corner to the rectangle's lower-left corner. With position
// 10, delta 100 and pivot 0.5 it is -40, and offsetMax() is 60.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 offset = value - offsetMin();
    sizeDelta -= offset;
    // The pivot share of the move keeps the opposite corner still. Raising offsetMin from -40 to
    // -20 in that example makes the delta 80 and the position 20, so offsetMax stays 60.
    anchoredPosition += offset * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

Vector2 RectTransform::LocalMin() const {
    // Lower-left anchor corner relative to the parent's centre, plus the offset.
    const Vector2 parent = parentSize();
    return parent * (anchorMin - Vector2(0.5f, 0.5f)) + offsetMin();
}

Vector2 RectTransform::LocalMax() const {
    const Vector2 parent = parentSize();
    return parent * (anchorMax - Vector2(0.5f, 0.5f)) + offsetMax();
}

Vector2 RectTransform::LocalCenter() const {
    return (LocalMin() + LocalMax()) * 0.5f;
}

void RectTransform::SetLocalCenter(Vector2 center) {
    // The centre moves one for one with anchoredPosition, so adding the difference is exact and
    // leaves the size alone.
    anchoredPosition += center - LocalCenter();
}

Camera* Canvas::worldCamera() const {
    return m_camera.get();
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_camera = camera;
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (p->GetComponent<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

// Combines the enabled groups from the object upwards: an alpha of 0.5 inside another 0.5 gives
// 0.25, and one false flag is enough to turn that flag off. With no groups the default state is
// returned.
GroupState EffectiveGroupState(const GameObject& object) {
    GroupState state;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) {
                continue;
            }
            // Later steps only multiply alpha and AND the flags, so nothing further up can undo
            // this.
            if (g->HiddenByTable()) {
                state.alpha = 0.f;
                state.interactable = false;
                state.blocksRaycasts = false;
            }
            state.alpha *= g->alpha;
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            // The break waits until every group on this object has been applied, so their order
            // does not matter.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) {
            break;
        }
    }
    return state;
}

}  // namespace Expo::Platform::UI
