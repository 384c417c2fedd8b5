// The visible UI as text, and lookups of UI elements by name or path, for the
// visitor-script runner.
//
// Visible means: the object is active in the hierarchy, not destroyed or being
// destroyed, not below a view that is Hidden and not below a CanvasGroup whose
// effective alpha is 0. Objects are visited over the loaded scenes in load order,
// then the objects kept across loads (popups).
//
// One line per visible object that carries a UI element, indented two spaces per
// depth level: "<Kind> <name>[ <state>]", for example
//     View AuthPanel [Visible]
//       Button LoginButton "Sign In"
//       Button ResendButton "Resend" (disabled)
//       Toggle Male on "Male"
//       Input Phone "0171"  /  Input Otp "****" (password)
//       Image Progress fill=0.50
// The label of a button or toggle, and the text and placeholder labels of an input,
// are shown in their owner's line and not again. When an object carries several
// elements, the line names the most specific one (view, button, toggle, input,
// scroll, text, images). Disabled text and image components are not shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/elements.h"

namespace Expo::Platform::UI {

std::string DumpVisibleUI();                  // Every visible element of the loaded scenes.
std::string DumpVisibleUI(GameObject& root);  // The visible elements of one subtree.

bool IsVisible(const GameObject& object);      // See "visible" above.
std::string PathOf(const GameObject& object);  // "Canvas/AuthPanel/LoginButton" from its root.
std::vector<GameObject*> UIRoots();            // Roots of the loaded scenes, then kept roots.

// An object by name (no '/') or by path from a root ("Canvas/Panel/Button", or a trailing
// part of a path such as "Panel/Button"): the first visible match, else the first active
// match, else null.
GameObject* FindUIObject(std::string_view nameOrPath);

template <class T>
T* FindUIElement(std::string_view nameOrPath);  // The first match that carries a T (visible first).

// Every match of a name or path that carries a T, visible ones first.
template <class T>
std::vector<T*> FindUIElements(std::string_view nameOrPath);

namespace detail {
std::vector<GameObject*> FindMatches(std::string_view nameOrPath);  // Visible first, then active.
}

template <class T>
std::vector<T*> FindUIElements(std::string_view nameOrPath) {
    std::vector<T*> out;
    for (GameObject* o : detail::FindMatches(nameOrPath)) {
        if (T* t = o->GetComponent<T>()) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* FindUIElement(std::string_view nameOrPath) {
    std::vector<T*> all = FindUIElements<T>(nameOrPath);
    return all.empty() ? nullptr : all.front();
}

}  // namespace Expo::Platform::UI
