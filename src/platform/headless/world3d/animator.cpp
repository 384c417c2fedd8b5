/*
 * Holds a table of typed, named parameters and one current state name, and moves between states
 * when a trigger fires. Every parameter value is stored as a float, whatever its declared type,
 * and the typed setters and getters share one checked lookup, Find. Update, meant to run once per
 * frame, walks the transitions and hands the chosen target to Play, which stores it and raises
 * stateChanged. A parameter must be added before it is set, since setting an unknown one logs a
 * warning and changes nothing.
 */
#include "platform/world3d/animator.h"

#include <cmath>

#include "platform/log.h"

namespace Expo::Platform {

namespace {

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

// Brings the default into the form its type is read in: 0.3 becomes 1 for a Bool or Trigger, and
// -2.7 becomes -2 for an Int because trunc rounds toward zero. Adding a name that already exists
// replaces both its type and its value.
void Animator::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    if (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) {
        defaultValue = defaultValue != 0 ? 1.f : 0.f;
    } else if (type == AnimatorParameterType::Int) {
        defaultValue = std::trunc(defaultValue);
    }
    m_parameters[std::move(name)] = Parameter{type, defaultValue};
}

bool Animator::HasParameter(std::string_view name) const {
    return m_parameters.find(name) != m_parameters.end();
}

std::vector<std::string> Animator::parameterNames() const {
    std::vector<std::string> out;
    for (const auto& [name, p] : m_parameters) {
        out.push_back(name);
    }
    return out;
}

Animator::Parameter* Animator::Find(std::string_view name, AnimatorParameterType type, const char* what) {
    // Casting the constness away is legal because this overload runs on a non-const Animator; the
    // lookup and its warnings then live in one place.
    return const_cast<Parameter*>(static_cast<const Animator*>(this)->Find(name, type, what));
}

// Requires the name and the type to match exactly, with no conversion between types. A mismatch
// logs a warning and gives null, which setters treat as nothing to do and getters turn into false
// or zero.
const Animator::Parameter* Animator::Find(std::string_view name, AnimatorParameterType type,
                                          const char* what) const {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end()) {
        Log::Warning(std::string("Animator on '") + this->name() + "': " + what + " of unknown parameter '" +
                     std::string(name) + "'");
        return nullptr;
    }
    if (it->second.type != type) {
        Log::Warning(std::string("Animator on '") + this->name() + "': parameter '" + std::string(name) +
                     "' is a " + TypeName(it->second.type) + ", not a " + TypeName(type));
        return nullptr;
    }
    return &it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(name, AnimatorParameterType::Bool, "set")) {
        p->value = value ? 1.f : 0.f;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name, AnimatorParameterType::Bool, "get");
    return p != nullptr && p->value != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Find(name, AnimatorParameterType::Float, "set")) {
        p->value = value;
    }
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Find(name, AnimatorParameterType::Float, "get");
    return p != nullptr ? p->value : 0.f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = Find(name, AnimatorParameterType::Int, "set")) {
        // A float holds whole numbers exactly only up to 2^24, so 16777217 would read back as
        // 16777216.
        p->value = static_cast<float>(value);
    }
}

int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = Find(name, AnimatorParameterType::Int, "get");
    return p != nullptr ? static_cast<int>(p->value) : 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, AnimatorParameterType::Trigger, "set")) {
        p->value = 1;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, AnimatorParameterType::Trigger, "reset")) {
        p->value = 0;
    }
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* p = Find(name, AnimatorParameterType::Trigger, "get");
    return p != nullptr && p->value != 0;
}

void Animator::Play(std::string state) {
    // Playing the current state again is a no-op, so listeners hear about real changes only.
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    stateChanged.Raise(m_state);
}

void Animator::AddTransition(std::string from, std::string to, std::string trigger) {
    m_transitions.push_back({std::move(from), std::move(to), std::move(trigger)});
}

void Animator::FireEvent(std::string name) {
    animationEvent.Raise(name);
}

// Transitions are tried in the order they were added and the first match wins; "*" as the source
// matches whatever state is current.
void Animator::Update() {
    for (const Transition& t : m_transitions) {
        if (t.from != "*" && t.from != m_state) {
            continue;
        }
        // Looked up directly rather than through Find, so a transition naming an absent or
        // non-trigger parameter is passed over without logging a warning each frame.
        auto it = m_parameters.find(t.trigger);
        if (it == m_parameters.end() || it->second.type != AnimatorParameterType::Trigger ||
            it->second.value == 0) {
            continue;
        }
        // The trigger is used up before Play runs, so a listener that sets it again arms it for a
        // later Update. It is used up even when the target is already the current state.
        it->second.value = 0;
        const std::string target = t.to;  // Play may add transitions through a listener.
        Play(target);
        return;  // One transition per frame.
    }
}

}  // namespace Expo::Platform
