// Process-wide holders and scene hubs: one live instance each, reached through a
// read-only static Instance().
//
// A holder derives from Holder<T> beside Component and calls Claim from its Awake. The
// first live instance becomes Instance(); what a later one does is the holder's
// declared duplicate rule, one of three:
//   - DestroyObject: the duplicate destroys its own scene object, unless that object is
//     the live holder's own (then it stays idle, so the live holder is never lost);
//   - RemoveComponent: only the duplicate component goes; its object stays;
//   - StayIdle: the duplicate lives on beside the live one and is never Instance().
// With Lifetime::Process the claiming object (and an idle duplicate's) survives scene
// loads; a scene hub (Lifetime::Scene) ends with its scene, and the next scene's hub
// claims. Instance() reads null once its holder is destroyed. Tests create holders the
// way the app does (AddComponent runs Awake); nothing else writes Instance().
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace Expo::Platform {

enum class HolderLifetime { Process, Scene };
enum class OnDuplicate { DestroyObject, RemoveComponent, StayIdle };

template <class T>
class Holder {
public:
    static T* Instance() { return s_instance.get(); }  // The live holder, or null.

protected:
    // From Awake: true when self is (now) Instance(); false for a duplicate, after its rule ran.
    static bool Claim(T& self, HolderLifetime lifetime, OnDuplicate onDuplicate) {
        T* live = s_instance.get();
        if (live == nullptr || live == &self) {
            s_instance = &self;
            KeepForProcess(self, lifetime);
            return true;
        }
        switch (onDuplicate) {
            case OnDuplicate::DestroyObject:
                if (&live->gameObject() != &self.gameObject()) {
                    Destroy(self.gameObject());
                    return false;
                }
                break;
            case OnDuplicate::RemoveComponent:
                Destroy(static_cast<Component&>(self));
                return false;
            case OnDuplicate::StayIdle:
                break;
        }
        KeepForProcess(self, lifetime);
        return false;
    }

private:
    static void KeepForProcess(T& self, HolderLifetime lifetime) {
        if (lifetime == HolderLifetime::Process) {
            DontDestroyOnLoad(self.gameObject());
        }
    }

    static inline Ref<T> s_instance;
};

}  // namespace Expo::Platform
