/*
 * Offers a retry after a failed download and counts the retries down. DownloadFailed picks the
 * text from the retries left and the reachability, and the popup's button leads to
 * HidePopupAndRetry, which either raises onRetryDownload after a pause or quits. maxRetryCount
 * carries the state from one failure to the next until ResetMaxRetryCount restores it.
 */
#include "app/DownloadFailedHandler.h"

#include "app/PopupScript.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

std::string DownloadFailedHandler::MessageFor(std::int32_t retriesLeft, bool reachable) {
    if (retriesLeft > 0) {
        return reachable ? "Download failed. Please try again."
                         : "Download failed. Please connect to the internet and try again.";
    }
    return reachable ? "Download failed. Please try later."
                     : "Download failed. Please try later with stable internet connection.";
}

void DownloadFailedHandler::DownloadFailed() {
    if (PopupScript::s_popup) {
        return;
    }
    message = MessageFor(maxRetryCount, Services::TheDevice().IsNetworkReachable());
    PopupScript::ShowPopup(kBasicPopup, "Download Failed", message,
                           WhileAlive(*this, [this] { HidePopupAndRetry(); }),
                           maxRetryCount == 0 ? "QUIT" : "");
}

void DownloadFailedHandler::HidePopupAndRetry() {
    PopupScript::ClosePopup();
    // From a count of 2, the first two presses retry and leave 1 and then 0; the third press
    // quits.
    if (maxRetryCount <= 0) {
        Services::TheDevice().Quit();
        return;
    }
    Invoke(
        "RetryDownload", [this] { onRetryDownload.Raise(); }, 0.5);
    --maxRetryCount;
}

void DownloadFailedHandler::ResetMaxRetryCount() {
    maxRetryCount = 2;
}

}  // namespace Zelvo::Project::Scripts::Core
