// The process-wide device and settings store that components reach the way
// engine code reaches its statics (quit, back key, reachability, stored
// preferences). The app's start-up installs its own; tests install fresh ones.
// Without an installation a built-in device (real reachability probe) and an
// in-memory-until-saved store of the data folder are used.
#pragma once

#include "platform/device.h"
#include "platform/settings.h"

namespace Expo::Platform::Services {

Device& TheDevice();        // The installed device, or the built-in one.
SettingsStore& Settings();  // The installed settings store, or the built-in one.

void InstallDevice(Device* device);          // Null restores the built-in device; not owned.
void InstallSettings(SettingsStore* store);  // Null restores the built-in store; not owned.

// Installs both for a scope and restores what was there before.
class Scoped {
public:
    Scoped(Device& device, SettingsStore& store);  // Installs both.
    ~Scoped();                                     // Restores the previous ones.
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    Device* m_previousDevice;
    SettingsStore* m_previousSettings;
};

}  // namespace Expo::Platform::Services
