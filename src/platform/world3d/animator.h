// Animators as parameter stores with a current state, trigger-driven transitions
// and named animation events. Nothing is animated in the headless build.
//
// - Parameters are declared (AddParameter) with a type and default, as in an animator
//   controller. Setting or reading an undeclared name, or one of another type, logs a
//   warning and changes nothing (reads give the type's default).
// - A trigger stays set until a transition consumes it or ResetTrigger clears it.
// - Transitions (AddTransition) are checked in Update in the order added: from the current
//   state (or any state, for "*"), a set trigger moves to the target state and is consumed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace Expo::Platform {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

class Animator : public Component {
public:
    float speed = 1.f;  // Playback speed (kept for callers).

    Event<std::string> animationEvent;  // A named animation event fired (FireEvent).
    Event<std::string> stateChanged;    // The current state changed, with the new state name.

    void AddParameter(std::string name, AnimatorParameterType type,
                      float defaultValue = 0);        // Declares a parameter (bools: non-zero is true).
    bool HasParameter(std::string_view name) const;   // Declared.
    std::vector<std::string> parameterNames() const;  // Declared names, sorted.

    void SetBool(std::string_view name, bool value);    // Sets a bool parameter.
    bool GetBool(std::string_view name) const;          // A bool parameter, false when unknown.
    void SetFloat(std::string_view name, float value);  // Sets a float parameter.
    float GetFloat(std::string_view name) const;        // A float parameter, 0 when unknown.
    void SetInteger(std::string_view name, int value);  // Sets an int parameter.
    int GetInteger(std::string_view name) const;        // An int parameter, 0 when unknown.
    void SetTrigger(std::string_view name);             // Sets a trigger until consumed or reset.
    void ResetTrigger(std::string_view name);           // Clears a trigger.
    bool IsTriggerSet(std::string_view name) const;     // The trigger is set.

    const std::string& currentState() const { return m_state; }  // Current state name ("" at first).
    void Play(std::string state);                                // Jumps to a state.
    bool IsInState(std::string_view state) const { return m_state == state; }  // Current state is this.
    void AddTransition(std::string from, std::string to,
                       std::string trigger);  // from "*" means any state.

    void FireEvent(std::string name);  // Raises animationEvent (as a clip's event would).

protected:
    void Update() override;

private:
    struct Parameter {
        AnimatorParameterType type;
        float value = 0;
    };
    struct Transition {
        std::string from, to, trigger;
    };
    Parameter* Find(std::string_view name, AnimatorParameterType type, const char* what);
    const Parameter* Find(std::string_view name, AnimatorParameterType type, const char* what) const;

    std::map<std::string, Parameter, std::less<>> m_parameters;
    std::vector<Transition> m_transitions;
    std::string m_state;
};

}  // namespace Expo::Platform
