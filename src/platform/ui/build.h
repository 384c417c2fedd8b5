// Helpers that build UI objects in code (scene builders, popup templates, tests).
// Each creates a child object with a RectTransform and the element, and returns the element.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "platform/ui/view.h"

namespace Expo::Platform::UI {

GameObject& CreateUIObject(std::string name, GameObject* parent);  // Object with a RectTransform.
Canvas& CreateCanvas(std::string name = "Canvas");  // Root object with a Canvas covering the screen.
Text& AddText(GameObject& parent, std::string name, std::string text);  // A label.
Image& AddImage(GameObject& parent, std::string name);                  // A plain image.
// A button with an Image and a child label "Text".
Button& AddButton(GameObject& parent, std::string name, std::string label);
// A toggle with a child label "Label" (omitted when empty), optionally in a group.
Toggle& AddToggle(GameObject& parent, std::string name, std::string label, bool isOn,
                  ToggleGroup* group = nullptr);
// An input with child labels "Text" and "Placeholder".
InputField& AddInputField(GameObject& parent, std::string name,
                          ContentType contentType = ContentType::Standard);
UIView& AddView(GameObject& parent, std::string name, bool startHidden = false);  // A panel view.

}  // namespace Expo::Platform::UI
