// Views: UI panels with an animated show and hide over engine time.
//
// State machine:
//   Hidden --Show--> Showing --(showDuration)--> Visible --Hide--> Hiding --(hideDuration)--> Hidden
// - Show while Hiding (or Hide while Showing) turns the animation around from where it
//   is: a half-shown view takes half of hideDuration to hide.
// - Show while Showing or Visible, and Hide while Hiding or Hidden, change nothing.
// - InstantShow / InstantHide jump to the end state at once (events are raised).
// - Show activates the view's object first; reaching Hidden deactivates it when
//   deactivateOnHide is set (the default).
// - Progress is measured in scaled engine time from the moment of the call, so the
//   frame phase the call was made in does not matter. A zero duration acts at once.
// - A view with startHidden set becomes Hidden when it is first awoken.
// - Only views Showing, Visible or Hiding appear in the visible-UI dump.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui/elements.h"

namespace Expo::Platform::UI {

enum class UIViewState { Hidden, Showing, Visible, Hiding };

std::string_view ToString(UIViewState state);  // "Hidden", "Showing", "Visible" or "Hiding".

class UIView : public UIElement {
public:
    float showDuration = 0.25f;    // Seconds of the show animation.
    float hideDuration = 0.25f;    // Seconds of the hide animation.
    bool startHidden = false;      // Becomes Hidden when first awoken.
    bool deactivateOnHide = true;  // Reaching Hidden deactivates the object.

    Event<> shown;                    // Reached Visible.
    Event<> hidden;                   // Reached Hidden.
    Event<UIViewState> stateChanged;  // Any change of state, with the new state.

    UIViewState state() const { return m_state; }                          // Current state.
    bool isVisible() const { return m_state == UIViewState::Visible; }     // Fully shown.
    bool isHidden() const { return m_state == UIViewState::Hidden; }       // Fully hidden.
    bool isShowing() const { return m_state == UIViewState::Showing; }     // Show animation running.
    bool isHiding() const { return m_state == UIViewState::Hiding; }       // Hide animation running.
    bool isShownInDump() const { return m_state != UIViewState::Hidden; }  // Showing, Visible or Hiding.
    float visibleAmount() const;  // 0 hidden .. 1 visible, following the animation.

    void Show();         // Animated show (see the rules above).
    void Hide();         // Animated hide (see the rules above).
    void InstantShow();  // Visible now.
    void InstantHide();  // Hidden now.
    void Toggle();       // Hide when Visible or Showing, else Show.

    std::string_view Kind() const override { return "View"; }
    std::string DumpState() const override;

protected:
    void Awake() override;
    void Update() override;
    virtual void OnHideFinished() {}  // Hook for subclasses, after the hidden event.

private:
    void Advance();
    void SetState(UIViewState state);
    void FinishShow();
    void FinishHide();

    UIViewState m_state = UIViewState::Visible;
    float m_fromAmount = 1.f;  // visibleAmount at the start of the running animation.
    double m_startTime = 0;    // Engine time at the start of the running animation.
    float m_amount = 1.f;
};

}  // namespace Expo::Platform::UI
