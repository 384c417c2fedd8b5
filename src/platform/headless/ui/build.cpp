/*
 * Builds ready-made UI objects from code. Each helper creates an object with a RectTransform, adds
 * the components of one kind of element and returns the main one by reference, so the caller can
 * go on setting it up without owning it.
 */
#include "platform/ui/build.h"

namespace Expo::Platform::UI {

GameObject& CreateUIObject(std::string name, GameObject* parent) {
    GameObject& object = GameObject::Create(std::move(name), parent);
    object.AddComponent<RectTransform>();
    return object;
}

Canvas& CreateCanvas(std::string name) {
    GameObject& object = CreateUIObject(std::move(name), nullptr);
    return object.AddComponent<Canvas>();
}

Text& AddText(GameObject& parent, std::string name, std::string text) {
    Text& label = CreateUIObject(std::move(name), &parent).AddComponent<Text>();
    label.SetText(std::move(text));
    return label;
}

Image& AddImage(GameObject& parent, std::string name) {
    return CreateUIObject(std::move(name), &parent).AddComponent<Image>();
}

Button& AddButton(GameObject& parent, std::string name, std::string label) {
    GameObject& object = CreateUIObject(std::move(name), &parent);
    object.AddComponent<Image>();
    Button& button = object.AddComponent<Button>();
    // Button::label() finds its text by searching the children, so this child needs no further
    // link to the button.
    AddText(object, "Text", std::move(label));
    return button;
}

Toggle& AddToggle(GameObject& parent, std::string name, std::string label, bool isOn, ToggleGroup* group) {
    GameObject& object = CreateUIObject(std::move(name), &parent);
    Toggle& toggle = object.AddComponent<Toggle>();
    if (!label.empty()) {
        AddText(object, "Label", std::move(label));
    }
    // Set before joining the group, so the group's rules do not interfere with the starting value.
    // SetGroup then turns the other toggles off if this one is on.
    toggle.SetIsOnWithoutNotify(isOn);
    if (group != nullptr) {
        toggle.SetGroup(group);
    }
    return toggle;
}

InputField& AddInputField(GameObject& parent, std::string name, ContentType contentType) {
    GameObject& object = CreateUIObject(std::move(name), &parent);
    object.AddComponent<Image>();
    InputField& input = object.AddComponent<InputField>();
    input.contentType = contentType;
    // Unlike a button, an input field reaches its texts through these two references, and Refresh
    // writes to them. Both start empty; the caller supplies the placeholder's wording.
    input.textComponent = AddText(object, "Text", "");
    input.placeholder = AddText(object, "Placeholder", "");
    return input;
}

UIView& AddView(GameObject& parent, std::string name, bool startHidden) {
    UIView& view = CreateUIObject(std::move(name), &parent).AddComponent<UIView>();
    view.startHidden = startHidden;
    // Outside a builder the view is awoken already, so apply the setting now.
    if (startHidden && view.isActiveAndEnabled()) {
        view.InstantHide();
    }
    return view;
}

}  // namespace Expo::Platform::UI
