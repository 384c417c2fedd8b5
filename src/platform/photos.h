// The device's picture facilities: the gallery, the desktop file-open dialog and the
// camera feeds. The share sheet and runtime permissions are the Device's.
//
// Headless: the gallery's albums are folders of the data folder and pictures are
// saved there as PNG, replacing a file of that name atomically; a pick and the file
// dialog answer with the path preset by the visitor script or settings (none: the
// visitor cancelled); cameras are the list preset, and a feed shows a generated test
// pattern that moves by one pixel each frame read. Main-loop only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/result.h"

namespace Expo::Platform {

// The largest side of `image` scaled down to maxSide (aspect kept, box filter);
// a smaller picture or maxSide <= 0 comes back as it is.
Image ScaleToFit(const Image& image, int maxSide);

class Gallery {
public:
    struct Saved {
        std::string album;
        std::string fileName;
        std::string path;  // Absolute path of the written file.
    };

    // ---- Picking.
    void SetPickAnswer(std::optional<std::string> path) {
        m_pickAnswer = std::move(path);
    }                                       // nullopt: cancel.
    bool IsBusy() const { return m_busy; }  // A pick is open (never, headless: it answers at once).
    // Shows the picker; onPicked gets the chosen file's path, or "" when nothing was chosen.
    void PickImage(const std::string& title, const std::string& mimeType,
                   const std::function<void(const std::string& path)>& onPicked);
    const std::string& LastPickTitle() const { return m_lastTitle; }  // Title of the last picker shown.

    // The picture at an absolute path (anywhere), its largest side at most maxSide.
    ImageResult LoadImageAtPath(const std::string& path, int maxSide) const;

    // ---- Saving: album and fileName are single names (no separators, not "." or "..").
    // Writes image as PNG to <data folder>/<album>/<fileName>; onDone(ok, path or error).
    void SaveImageToGallery(const Image& image, const std::string& album, const std::string& fileName,
                            const std::function<void(bool ok, const std::string& pathOrError)>& onDone);
    const std::vector<Saved>& SavedImages() const { return m_saved; }  // Every successful save, in order.
    std::function<void(const Saved&)> onSaved;                         // After each successful save.

private:
    std::optional<std::string> m_pickAnswer;
    std::string m_lastTitle;
    bool m_busy = false;
    std::vector<Saved> m_saved;
};

// The desktop file-open dialog.
class FileDialog {
public:
    struct Filter {
        std::string name;
        std::vector<std::string> extensions;  // Without the dot.
    };
    void SetAnswer(std::optional<std::string> path) { m_answer = std::move(path); }  // nullopt: cancel.
    // The chosen paths (empty: cancelled). Headless: the preset answer, if its extension
    // is one of the filters' (any when there are no filters).
    std::vector<std::string> OpenFilePanel(const std::string& title, const std::string& directory,
                                           const std::vector<Filter>& filters, bool multiselect);
    const std::string& LastTitle() const { return m_lastTitle; }  // Title of the last dialog shown.

private:
    std::optional<std::string> m_answer;
    std::string m_lastTitle;
};

struct CameraDeviceInfo {
    std::string name;
    bool isFrontFacing = false;
};

// A live camera image. At most one feed exists at a time: making a new one stops the
// old one, which then shows nothing.
class CameraFeed {
public:
    CameraFeed(std::string deviceName, int width, int height);  // Sizes below 1 count as 1.
    ~CameraFeed();
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    void Play();                                              // Starts (no effect on a replaced feed).
    void Stop();                                              // Stops; frames stay black.
    bool isPlaying() const { return m_playing; }              // Started and not stopped.
    int width() const { return m_width; }                     // Requested width.
    int height() const { return m_height; }                   // Requested height.
    const std::string& deviceName() const { return m_name; }  // The camera it shows.
    Image CurrentFrame();  // The current picture of the feed's size (black when not playing).

    static int LiveCount();  // Feeds that exist now (0 or 1).

private:
    std::string m_name;
    int m_width;
    int m_height;
    bool m_playing = false;
    std::int64_t m_frame = 0;
};

// The process-wide picture facilities (like Services); tests install fresh ones.
namespace Photos {
Gallery& TheGallery();                               // The installed gallery, or the built-in one.
FileDialog& TheFileDialog();                         // The installed dialog, or the built-in one.
std::vector<CameraDeviceInfo>& CameraDevices();      // The device's cameras (settable list).
void Install(Gallery* gallery, FileDialog* dialog);  // Null restores the built-in ones; not owned.
}  // namespace Photos

}  // namespace Expo::Platform
