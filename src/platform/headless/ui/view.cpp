/*
 * Runs the show and hide transitions of a view as four states and an amount from 0 to 1. Show()
 * and Hide() record a starting amount and time, and Advance() derives the current amount from the
 * clock, both on each update and before a change of direction. Reaching an end goes through
 * FinishShow() or FinishHide(), which set the final state before raising their events. Listeners
 * may call back into the view or destroy it.
 */
#include "platform/ui/view.h"

#include <algorithm>

namespace Expo::Platform::UI {

std::string_view ToString(UIViewState state) {
    switch (state) {
        case UIViewState::Hidden:
            return "Hidden";
        case UIViewState::Showing:
            return "Showing";
        case UIViewState::Visible:
            return "Visible";
        case UIViewState::Hiding:
            return "Hiding";
    }
    return "Hidden";
}

float UIView::visibleAmount() const {
    return m_amount;
}

void UIView::Awake() {
    if (startHidden && m_state == UIViewState::Visible) {
        // Written directly, not through SetState(), so starting hidden raises no events and does
        // not reach OnHideFinished(), which would destroy a popup before it was ever shown.
        m_state = UIViewState::Hidden;
        m_amount = 0;
        if (deactivateOnHide) {
            gameObject().SetActive(false);
        }
    }
}

void UIView::SetState(UIViewState state) {
    if (state == m_state) {
        return;
    }
    // Stored before the event, so a listener that queries the view or reverses it sees the new
    // state.
    m_state = state;
    stateChanged.Raise(state);
}

void UIView::Show() {
    Advance();  // Bring the amount up to this moment before turning around.
    if (m_state == UIViewState::Showing || m_state == UIViewState::Visible) {
        return;
    }
    // An explicit call wins over the start-hidden setting applied at Awake.
    startHidden = false;
    if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
    }
    if (showDuration <= 0) {
        FinishShow();
        return;
    }
    // Starting from the current amount avoids a jump when a hide is reversed halfway. Amount and
    // time are set before SetState() because a listener may call Hide(), whose Advance() reads
    // both.
    m_fromAmount = m_amount;
    m_startTime = Time::time();
    SetState(UIViewState::Showing);
}

void UIView::Hide() {
    Advance();
    if (m_state == UIViewState::Hiding || m_state == UIViewState::Hidden) {
        return;
    }
    startHidden = false;
    if (hideDuration <= 0) {
        FinishHide();
        return;
    }
    m_fromAmount = m_amount;
    m_startTime = Time::time();
    SetState(UIViewState::Hiding);
}

void UIView::InstantShow() {
    startHidden = false;
    if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
    }
    // Ends a running transition at once and raises the events; an already visible view raises
    // none.
    if (m_state != UIViewState::Visible) {
        FinishShow();
    }
}

void UIView::InstantHide() {
    startHidden = false;
    if (m_state != UIViewState::Hidden) {
        // An already hidden view that is still active is only deactivated, without events.
        FinishHide();
    } else if (deactivateOnHide && gameObject().activeSelf()) {
        gameObject().SetActive(false);
    }
}

void UIView::Toggle() {
    if (m_state == UIViewState::Visible || m_state == UIViewState::Showing) {
        Hide();
    } else {
        Show();
    }
}

void UIView::FinishShow() {
    m_amount = 1;
    SetState(UIViewState::Visible);
    shown.Raise();
}

void UIView::FinishHide() {
    m_amount = 0;
    // Listeners of either event may destroy this view, so the reference is tested after each one
    // before members are touched again.
    Ref<UIView> self(this);
    SetState(UIViewState::Hidden);
    if (!self) {
        return;
    }
    if (deactivateOnHide) {
        gameObject().SetActive(false);
    }
    hidden.Raise();
    if (self) {
        OnHideFinished();
    }
}

void UIView::Advance() {
    const double elapsed = Time::time() - m_startTime;
    if (m_state == UIViewState::Showing) {
        // The remaining distance takes its share of the full duration.
        const float remaining = 1.f - m_fromAmount;
        // With a duration of 2 and a start at 0.25, 1.5 seconds are needed; after 0.5 seconds the
        // amount is 0.5. The small tolerance lets a step that lands on the end finish despite
        // rounding.
        const double needed = remaining * showDuration;
        if (elapsed + 1e-9 >= needed) {
            FinishShow();
        } else {
            m_amount = m_fromAmount + static_cast<float>(elapsed / showDuration);
        }
    } else if (m_state == UIViewState::Hiding) {
        // Hiding from 0.5 with a duration of 2 takes 1 second, so speed stays constant wherever it
        // starts.
        const double needed = m_fromAmount * hideDuration;
        if (elapsed + 1e-9 >= needed) {
            FinishHide();
        } else {
            m_amount = m_fromAmount - static_cast<float>(elapsed / hideDuration);
        }
    }
}

void UIView::Update() {
    Advance();
}

std::string UIView::DumpState() const {
    return "[" + std::string(ToString(m_state)) + "]";
}

}  // namespace Expo::Platform::UI
