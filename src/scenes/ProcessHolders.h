// The process-wide holders that the first scene creates and that survive every later
// scene change: application state and session records, the service token and its
// request, and the stream-link holder. Duplicates created by a later call follow each
// holder's own rule (idle beside the first, or removed).
#pragma once

#include "platform/config.h"

namespace Expo::Scenes {

void CreateProcessHolders(const Platform::Config& config);  // Call inside a scene builder.

}  // namespace Expo::Scenes
