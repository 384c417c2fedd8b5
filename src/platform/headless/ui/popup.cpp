/*
 * Builds popups from named templates. A registry maps each name to a builder callback; creating a
 * popup looks the name up, instantiates a stretched root under one shared canvas, runs the builder
 * on it, then searches for whichever of the title, message and buttons the builder left unset. The
 * setters work on those parts and change nothing when a part is absent. A popup destroys its own
 * object when its hide finishes, so callers must not keep using a raw pointer to it after that.
 */
#include "platform/ui/popup.h"

#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/ui/build.h"

namespace Expo::Platform::UI {

namespace {

// A function-local static is built on first use, so registration during static initialisation
// works in whatever order it runs. The transparent comparator lets find() take a string_view
// without building a string.
std::map<std::string, PopupTemplates::Builder, std::less<>>& Registry() {
    static std::map<std::string, PopupTemplates::Builder, std::less<>> registry;
    return registry;
}

// Tested on each PopupCanvas() call; when it yields null, a new canvas is built and stored here.
Ref<GameObject> g_popupCanvas;

// Depth first, and the root itself is not tested. The whole subtree of one child is searched
// before its next sibling, so a deep match under the first child beats a direct second child of
// that name.
GameObject* FindDescendant(GameObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        GameObject* child = root.GetChild(i);
        if (child == nullptr) {
            continue;
        }
        if (child->name() == name) {
            return child;
        }
        if (GameObject* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// Registering a name again replaces its builder; popups already created are unaffected.
void PopupTemplates::Register(std::string name, Builder build) {
    Registry()[std::move(name)] = std::move(build);
}

bool PopupTemplates::Exists(std::string_view name) {
    return Registry().find(name) != Registry().end();
}

void PopupTemplates::Remove(std::string_view name) {
    if (auto it = Registry().find(name); it != Registry().end()) {
        Registry().erase(it);
    }
}

void PopupTemplates::Clear() {
    Registry().clear();
}

std::vector<std::string> PopupTemplates::Names() {
    std::vector<std::string> names;
    for (const auto& [name, build] : Registry()) {
        names.push_back(name);
    }
    return names;
}

GameObject& UIPopup::PopupCanvas() {
    if (GameObject* canvas = g_popupCanvas.get()) {
        return *canvas;
    }
    Canvas& canvas = CreateCanvas("PopupCanvas");
    canvas.sortingOrder = 1000;  // Above every scene canvas.
    // Keeps the canvas, and the popups parented to it, alive across scene loads.
    DontDestroyOnLoad(canvas.gameObject());
    g_popupCanvas = canvas.gameObject();
    return canvas.gameObject();
}

UIPopup* UIPopup::Create(std::string_view templateName) {
    auto it = Registry().find(templateName);
    if (it == Registry().end()) {
        Log::Error("Popup template not found: " + std::string(templateName));
        return nullptr;
    }
    // Copy the builder: a builder may register templates while it runs.
    PopupTemplates::Builder build = it->second;
    // The builder lambda captures this by reference, so it must live until Instantiate() returns.
    std::string name(templateName);
    GameObject& root = Instantiate(Template(name,
                                            [&](GameObject& object) {
                                                object.AddComponent<RectTransform>().Stretch();
                                                UIPopup& popup = object.AddComponent<UIPopup>();
                                                popup.m_templateName = name;
                                                // Set before the builder runs, which leaves the
                                                // builder free to change it.
                                                popup.startHidden = true;
                                                build(object, popup);
                                            }),
                                   &PopupCanvas());
    UIPopup* popup = root.GetComponent<UIPopup>();
    if (popup != nullptr) {
        popup->FindParts();
    }
    return popup;
}

// Parts assigned by the builder are kept. Buttons are all or nothing: if the builder listed even
// one, no search takes place, otherwise inactive buttons are collected too.
void UIPopup::FindParts() {
    GameObject& root = gameObject();
    if (!titleLabel) {
        if (GameObject* o = FindDescendant(root, "Title")) {
            titleLabel = o->GetComponent<Text>();
        }
    }
    if (!messageLabel) {
        if (GameObject* o = FindDescendant(root, "Message")) {
            messageLabel = o->GetComponent<Text>();
        }
    }
    if (buttons.empty()) {
        for (Button* b : root.GetComponentsInChildren<Button>(true)) {
            buttons.emplace_back(b);
        }
    }
}

std::string UIPopup::title() const {
    const Text* t = titleLabel.get();
    return t ? t->text() : std::string();
}

std::string UIPopup::message() const {
    const Text* t = messageLabel.get();
    return t ? t->text() : std::string();
}

void UIPopup::SetTitle(std::string text) {
    if (Text* t = titleLabel.get()) {
        t->SetText(std::move(text));
    }
}

void UIPopup::SetMessage(std::string text) {
    if (Text* t = messageLabel.get()) {
        t->SetText(std::move(text));
    }
}

// With two buttons, index 2 gives null, which the button setters report as false.
Button* UIPopup::GetButton(std::size_t index) const {
    return index < buttons.size() ? buttons[index].get() : nullptr;
}

bool UIPopup::SetButtonLabel(std::size_t index, std::string text) {
    Button* b = GetButton(index);
    if (b == nullptr) {
        return false;
    }
    // The popup may still be inactive: look at inactive children too.
    Text* label = b->gameObject().GetComponentInChildren<Text>(true);
    if (label == nullptr) {
        return false;
    }
    label->SetText(std::move(text));
    return true;
}

bool UIPopup::SetButtonCallback(std::size_t index, std::function<void()> callback) {
    Button* b = GetButton(index);
    if (b == nullptr) {
        return false;
    }
    // Clearing first makes this a replacement, so setting a callback twice runs only the second.
    // An empty callback leaves the button without listeners and still returns true.
    b->onClick.Clear();
    if (callback) {
        b->onClick.AddListener(std::move(callback));
    }
    return true;
}

void UIPopup::OnHideFinished() {
    Destroy(gameObject());
}

}  // namespace Expo::Platform::UI
