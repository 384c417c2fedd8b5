/*
 * Each lookup returns the installed object, or a built-in created on first use when the pointer is
 * null. Installed objects are borrowed and must outlive their installation.
 */
#include "platform/services.h"

namespace Expo::Platform::Services {

namespace {

Device* g_device = nullptr;
SettingsStore* g_settings = nullptr;

Device& BuiltInDevice() {
    static Device device;
    return device;
}

// Created on the first fallback, so the data folder must be set before that.
SettingsStore& BuiltInSettings() {
    static SettingsStore store;
    return store;
}

}  // namespace

Device& TheDevice() {
    return g_device != nullptr ? *g_device : BuiltInDevice();
}

SettingsStore& Settings() {
    return g_settings != nullptr ? *g_settings : BuiltInSettings();
}

void InstallDevice(Device* device) {
    g_device = device;
}

void InstallSettings(SettingsStore* store) {
    g_settings = store;
}

Scoped::Scoped(Device& device, SettingsStore& store)
    : m_previousDevice(g_device), m_previousSettings(g_settings) {
    g_device = &device;
    g_settings = &store;
}

// Nested scopes must end in reverse order.
Scoped::~Scoped() {
    g_device = m_previousDevice;
    g_settings = m_previousSettings;
}

}  // namespace Expo::Platform::Services
