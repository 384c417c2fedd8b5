/*
 * Gives default-looking UI objects a phone layout in two passes and then forces a rebuild. Walk
 * first lists the objects without a Styled marker, noting which rectangles are untouched, and then
 * colours and sizes them and adds Stack components. SizeRows next sets the heights of the nested
 * stacks from the inside out. Only then does the rebuild run Stack's layout methods, which place
 * children using those heights, so the three steps in Apply must keep their order.
 */
#include "scenes/SceneLook.h"

#include <algorithm>

namespace Expo::Scenes::SceneLook {

using namespace Expo::Platform;

namespace {

// Also the least height of a row in SizeRows, so a row holding just a 60 high label still becomes
// 120 high.
constexpr float kButtonHeight = 120.f;
constexpr float kInputHeight = 120.f;
constexpr float kToggleHeight = 90.f;
constexpr float kPanelPadding = 60.f;

// The comparison is exact and covers all five values, so moving or resizing an object by any
// amount keeps its rectangle from being replaced. An object deliberately set to these same
// defaults can't be told apart and counts as untouched.
bool Untouched(const UI::RectTransform& r) {
    return r.anchorMin == UI::Vector2(0.5f, 0.5f) && r.anchorMax == UI::Vector2(0.5f, 0.5f) &&
           r.pivot == UI::Vector2(0.5f, 0.5f) && r.anchoredPosition == UI::Vector2(0, 0) &&
           r.sizeDelta == UI::Vector2(100, 100);
}

bool HasElement(const GameObject& o) {
    return o.GetComponent<UI::Graphic>() != nullptr || o.GetComponent<UI::Selectable>() != nullptr ||
           o.GetComponent<UI::ScrollRect>() != nullptr || o.GetComponent<UI::LayoutGroup>() != nullptr;
}

bool HoldsViews(const GameObject& o) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (o.GetChild(i)->GetComponent<UI::UIView>() != nullptr) {
            return true;
        }
    }
    return false;
}

// White stands for "no colour chosen", so a builder's explicit white is replaced as well, while
// any other colour stays.
void Tint(UI::Graphic* g, Color color) {
    if (g != nullptr && g->color == Color::White()) {
        g->color = color;
    }
}

// Stack is itself a LayoutGroup, so an object stops being a container once it has been given one.
// HoldsContainers therefore has to look at children before they are styled, which the
// parents-first order of Walk ensures.
bool IsContainer(const GameObject& o) {
    return !HasElement(o) && o.childCount() > 0;
}

bool HoldsContainers(const GameObject& o) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (IsContainer(*o.GetChild(i))) {
            return true;
        }
    }
    return false;
}

// A root canvas with several children that are no views stacks them itself, instead of
// letting each fill the screen over the others.
bool StacksItsChildren(const GameObject& canvas) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < canvas.childCount(); ++i) {
        count += canvas.GetChild(i)->GetComponent<UI::UIView>() == nullptr ? 1 : 0;
    }
    return count >= 2;
}

Stack& AddStack(GameObject& o, bool vertical) {
    Stack& stack = o.AddComponent<Stack>();
    stack.vertical = vertical;
    if (vertical) {
        stack.padding = {kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding};
    } else {
        stack.spacing = 16.f;
    }
    return stack;
}

void Style(GameObject& o, bool fresh) {
    UI::RectTransform* rect = o.GetComponent<UI::RectTransform>();
    const UI::Canvas* canvas = o.GetComponent<UI::Canvas>();
    if (canvas != nullptr && canvas->isRootCanvas() && o.GetComponent<UI::LayoutGroup>() == nullptr &&
        StacksItsChildren(o)) {
        // Runs whether or not the canvas is fresh, since Collect never reports a canvas as fresh.
        // Views are skipped so that they can still cover the whole canvas.
        AddStack(o, true).skipViews = true;
    }
    // False when the canvas has its own Stack, which was added earlier because parents are styled
    // first. A plain child of such a canvas is laid out as a row or group inside that stack and
    // doesn't stretch over its siblings.
    const bool underCanvas = o.parent() != nullptr && o.parent()->GetComponent<UI::Canvas>() != nullptr &&
                             o.parent()->GetComponent<Stack>() == nullptr;
    // Taken before the popup branch below can add an Image, which would make HasElement true and
    // change the answer.
    const bool container = IsContainer(o);

    if (auto* button = o.GetComponent<UI::Button>()) {
        Tint(o.GetComponent<UI::Image>(), kButton);
        if (UI::Text* label = button->label()) {
            Tint(label, kButtonText);
            // Raises small text to 44 and leaves larger text alone: 30 becomes 44, 60 stays 60.
            label->fontSize = std::max(label->fontSize, 44.f);
            if (Untouched(label->rectTransform())) {
                label->rectTransform().Stretch();
            }
        }
        if (fresh) {
            rect->sizeDelta = {600, kButtonHeight};
        }
    } else if (auto* input = o.GetComponent<UI::InputField>()) {
        Tint(input->textComponent.get(), kText);
        Tint(input->placeholder.get(), kPlaceholder);
        for (UI::Text* t : {input->textComponent.get(), input->placeholder.get()}) {
            if (t != nullptr) {
                t->fontSize = std::max(t->fontSize, 44.f);
                t->rectTransform().Stretch();
            }
        }
        if (fresh) {
            rect->sizeDelta = {600, kInputHeight};
        }
    } else if (auto* toggle = o.GetComponent<UI::Toggle>()) {
        if (UI::Text* label = toggle->label()) {
            Tint(label, kText);
            label->rectTransform().Stretch();
        }
        if (fresh) {
            rect->sizeDelta = {300, kToggleHeight};
        }
    } else if (auto* text = o.GetComponent<UI::Text>()) {
        const bool owned = o.parent() != nullptr && o.parent()->GetComponent<UI::Selectable>() != nullptr;
        if (!owned) {
            Tint(text, kText);  // Labels of controls take their owner's colours.
            if (fresh) {
                rect->sizeDelta = {600, std::max(60.f, text->fontSize * UI::Text::kLineHeightFactor + 16.f)};
            }
        }
    }

    // A popup covers the scene with a sheet of its own that also keeps taps from what is behind.
    if (o.GetComponent<UI::UIPopup>() != nullptr && o.GetComponent<UI::Graphic>() == nullptr) {
        o.AddComponent<UI::Image>().color = kPopupSheet;
        if (o.GetComponent<UI::LayoutGroup>() == nullptr) {
            AddStack(o, true);
        }
    }
    // What follows stretches the object or arranges its children, so an object whose builder
    // placed it goes no further; its colours and font sizes have been handled above.
    if (!fresh) {
        return;
    }
    if (o.GetComponent<UI::UIView>() != nullptr || HoldsViews(o)) {
        rect->Stretch();
        AddStack(o, true).skipViews = HoldsViews(o);
    } else if (container && underCanvas) {
        rect->Stretch();
        AddStack(o, true);
    } else if (container) {
        Stack& stack =
            AddStack(o, HoldsContainers(o));  // Rows side by side, groups of rows on top of each other.
        // A group inside a screen drops the 60 unit padding, as the enclosing stack already keeps
        // its children off the edges.
        if (stack.vertical) {
            stack.padding = {};
        }
    }
}

// Objects not styled yet, parents first, with whether their rectangle is untouched.
// Freshness is taken before any styling: a new stack moves its children at once.
void Collect(GameObject& o, std::vector<std::pair<GameObject*, bool>>& out) {
    // Only the object itself is skipped when it carries the marker. Its children are still
    // visited, so controls added under a styled parent are picked up by a later Apply.
    if (o.GetComponent<Styled>() == nullptr) {
        o.AddComponent<Styled>();
        const UI::RectTransform* rect = o.GetComponent<UI::RectTransform>();
        // Canvases and objects without a RectTransform are never fresh, which is why Style can use
        // rect without a null check wherever fresh is true.
        out.emplace_back(&o, rect != nullptr && Untouched(*rect) && o.GetComponent<UI::Canvas>() == nullptr);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Collect(*o.GetChild(i), out);
    }
}

void Walk(GameObject& root) {
    std::vector<std::pair<GameObject*, bool>> fresh;
    Collect(root, fresh);
    for (auto& [object, untouched] : fresh) {
        Style(*object, untouched);
    }
}

// Rows take the height of their tallest child, groups of rows the sum; inner first.
// Stacks that fill their parent keep its height.
void SizeRows(GameObject& o) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SizeRows(*o.GetChild(i));
    }
    Stack* stack = o.GetComponent<Stack>();
    if (stack == nullptr || o.GetComponent<UI::Canvas>() != nullptr) {
        return;
    }
    UI::RectTransform& rect = stack->rectTransform();
    if (rect.anchorMin == UI::Vector2(0, 0) && rect.anchorMax == UI::Vector2(1, 1)) {
        return;
    }
    // For example, a group of two 120 high rows with no padding and the default spacing of 24
    // becomes 120 + 24 + 120 = 264 high.
    rect.sizeDelta.y =
        stack->vertical ? stack->ContentHeight() : std::max(stack->ContentHeight(), kButtonHeight);
}

}  // namespace

std::vector<UI::RectTransform*> Stack::Stacked() {
    std::vector<UI::RectTransform*> children = rectChildren();
    if (skipViews) {
        std::erase_if(children,
                      [](UI::RectTransform* r) { return r->GetComponent<UI::UIView>() != nullptr; });
    }
    return children;
}

float Stack::ContentHeight() {
    float height = 0;
    std::vector<UI::RectTransform*> children = Stacked();
    for (UI::RectTransform* child : children) {
        height = vertical ? height + child->height() : std::max(height, child->height());
    }
    if (vertical) {
        // There is one gap fewer than there are children. The empty case is tested first because
        // size() is unsigned and 0 - 1 would wrap to a huge number.
        height += padding.top + padding.bottom +
                  spacing * static_cast<float>(children.empty() ? 0 : children.size() - 1);
    }
    return height;
}

void Stack::SetLayoutHorizontal() {
    std::vector<UI::RectTransform*> children = Stacked();
    const float width = rectTransform().width() - padding.left - padding.right;
    if (vertical) {
        for (UI::RectTransform* child : children) {
            const bool keepsWidth = child->GetComponent<UI::Image>() != nullptr &&
                                    child->GetComponent<UI::Selectable>() == nullptr;
            // Plain images keep their width unless it exceeds the space; everything else fills it
            // up to 900. In a 1080 wide screen with 60 padding, 960 is left, so a button gets 900
            // and starts at 60 + 30 = 90.
            const float w = keepsWidth ? std::min(child->width(), width) : std::min(width, 900.f);
            SetChildAlongAxis(*child, 0, padding.left + (width - w) * 0.5f, w);
        }
        return;
    }
    if (children.empty()) {
        return;
    }
    const float n = static_cast<float>(children.size());
    // With no padding, a 900 wide row of two children and spacing 16 gives each (900 - 16) / 2 =
    // 442, and the second starts at 458.
    const float w = (width - spacing * (n - 1)) / n;
    for (std::size_t i = 0; i < children.size(); ++i) {
        SetChildAlongAxis(*children[i], 0, padding.left + static_cast<float>(i) * (w + spacing), w);
    }
}

void Stack::SetLayoutVertical() {
    std::vector<UI::RectTransform*> children = Stacked();
    const float height = rectTransform().height();
    if (!vertical) {
        for (UI::RectTransform* child : children) {
            SetChildAlongAxis(*child, 1, padding.top, height - padding.top - padding.bottom);
        }
        return;
    }
    // ContentHeight includes the padding, so the top padding is added back after centring. With
    // height 1920, content 1000 and padding 60 the first child starts at 460 + 60 = 520. Content
    // taller than the object starts at the top padding and runs over the bottom edge.
    float y = std::max(padding.top, (height - ContentHeight()) * 0.5f + padding.top);
    for (UI::RectTransform* child : children) {
        const float h = child->height();
        SetChildAlongAxis(*child, 1, y, h);
        y += h + spacing;
    }
}

void Apply(GameObject& root) {
    Walk(root);
    SizeRows(root);
    if (auto* rect = root.GetComponent<UI::RectTransform>()) {
        UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
}

void ApplyToCanvases() {
    for (GameObject* root : UI::UIRoots()) {
        // Roots that are destroyed or waiting to be are passed over, so nothing is added to
        // objects on their way out.
        if (!root->IsDestroyed() && !root->IsDestroyPending() &&
            root->GetComponentInChildren<UI::Canvas>() != nullptr) {
            Apply(*root);
        }
    }
}

}  // namespace Expo::Scenes::SceneLook
