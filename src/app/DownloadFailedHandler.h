// A popup for a failed download with up to two retries, then only "QUIT".
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

class DownloadFailedHandler : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<DownloadFailedHandler>
        onRetryDownload;  // Bound in the scene to the download to repeat.
    std::int32_t maxRetryCount = 2;
    std::string message;  // Last text shown.

    void DownloadFailed();      // Shows the popup unless another one is open.
    void HidePopupAndRetry();   // The popup's button: retry in 0.5 s, or quit when no retry is left.
    void ResetMaxRetryCount();  // Two retries again.

    // The text for a failure with this many retries left and this reachability.
    static std::string MessageFor(std::int32_t retriesLeft, bool reachable);
};

}  // namespace Zelvo::Project::Scripts::Core
