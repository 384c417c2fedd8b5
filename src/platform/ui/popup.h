// Popups: views built from named templates into the popup canvas.
//
//     PopupTemplates::Register("Basic Popup", [](GameObject& root, UIPopup& popup) {
//         popup.titleLabel = &UI::AddText(root, "Title", "");
//         ...
//     });
//     UIPopup* p = UIPopup::Create("Basic Popup");   // null when there is no such template
//     p->SetTitle("No Internet"); p->SetButtonCallback(0, [] { ... }); p->Show();
//
// Rules:
// - Create builds a fresh instance (root named after the template, with a RectTransform
//   and the UIPopup) under the popup canvas, starting Hidden; Show animates it in.
// - Hide animates it out; when the hide ends the instance is destroyed (at the end of
//   that frame), so Ref<UIPopup> handles then read null.
// - The popup canvas is a root object "PopupCanvas" kept across scene loads, created on
//   first use (one per engine).
// - Labels and buttons the builder does not set are found by name: texts "Title" and
//   "Message", and every Button below the root in order.
// - The template registry is process-wide (it outlives engines); Clear empties it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/elements.h"
#include "platform/ui/view.h"

namespace Expo::Platform::UI {

class UIPopup;

class PopupTemplates {
public:
    using Builder = std::function<void(GameObject& root, UIPopup& popup)>;

    static void Register(std::string name, Builder build);  // Adds or replaces a template.
    static bool Exists(std::string_view name);              // A template has this name.
    static void Remove(std::string_view name);              // Forgets one template.
    static void Clear();                                    // Forgets every template.
    static std::vector<std::string> Names();                // Registered names, sorted.
};

class UIPopup : public UIView {
public:
    Ref<Text> titleLabel;              // Title text (found as "Title" when not set).
    Ref<Text> messageLabel;            // Message text (found as "Message" when not set).
    std::vector<Ref<Button>> buttons;  // Its buttons (every Button below the root when not set).

    // Builds a new hidden instance of the named template; null (logged) when unknown.
    static UIPopup* Create(std::string_view templateName);
    static GameObject& PopupCanvas();  // The canvas popups are built into (created on first use).

    const std::string& templateName() const { return m_templateName; }  // Template it was built from.
    std::string title() const;                                          // Title text, or empty.
    std::string message() const;                                        // Message text, or empty.
    void SetTitle(std::string text);             // Sets the title label (ignored without one).
    void SetMessage(std::string text);           // Sets the message label (ignored without one).
    Button* GetButton(std::size_t index) const;  // Button by index, or null.
    bool SetButtonLabel(std::size_t index, std::string text);  // False without such a button or label.
    bool SetButtonCallback(std::size_t index,
                           std::function<void()> callback);  // Replaces every listener; false without it.

    std::string_view Kind() const override { return "Popup"; }

protected:
    void OnHideFinished() override;  // Destroys the instance.

private:
    void FindParts();
    std::string m_templateName;
};

}  // namespace Expo::Platform::UI
