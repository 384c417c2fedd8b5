/*
 * Shares one replaceable output across threads under a mutex, and hands out stream ids.
 */
#include "platform/sound.h"

#include <atomic>
#include <mutex>

namespace Expo::Platform::Sound {

namespace {
std::mutex g_mutex;
std::shared_ptr<VoiceOutput> g_output;
std::atomic<int> g_nextStream{-1000};
}  // namespace

void SetOutput(std::shared_ptr<VoiceOutput> output) {
    std::lock_guard lock(g_mutex);
    g_output = std::move(output);
}

// The returned copy keeps the output alive after a replacement.
std::shared_ptr<VoiceOutput> Output() {
    std::lock_guard lock(g_mutex);
    return g_output;
}

int NewStream() {
    // Returns the value before subtracting: -1000, then -1001.
    return g_nextStream.fetch_sub(1);
}

}  // namespace Expo::Platform::Sound
