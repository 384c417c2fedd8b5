/*
 * Serves image picking, image saving and a camera without any user interface or device. Pickers
 * answer at once from preset values, saved images are encoded as PNG and written through Files,
 * and camera frames are computed in memory. Callbacks run before the call that takes them returns.
 * Feeds share one current-feed pointer and a live count, both plain globals without a lock, so
 * feeds belong on one thread.
 */
#include "platform/photos.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"

namespace Expo::Platform {

namespace {

// Accepts a name that adds exactly one path level, so joining album and file name with "/" cannot
// climb out of the target folder. An embedded NUL is refused because C path functions would cut
// the name there.
bool IsSingleName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// "Photo.JPG" gives "jpg"; a path without an extension gives an empty string.
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext[0] == '.') {
        ext.erase(0, 1);
    }
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

int g_liveFeeds = 0;
// Not owned. The newest feed takes this slot, and its destructor clears it.
CameraFeed* g_currentFeed = nullptr;

// Not owned; null selects the built-in object.
Gallery* g_gallery = nullptr;
FileDialog* g_dialog = nullptr;

}  // namespace

// Shrinks by averaging the block of source pixels behind each output pixel. With maxSide 1000, a
// 4000x3000 image becomes 1000x750 and each output pixel is the mean of 16.
Image ScaleToFit(const Image& image, int maxSide) {
    const int longest = std::max(image.width, image.height);
    // Never enlarges: small or empty images, and a maxSide of zero or less, return an unchanged
    // copy.
    if (maxSide <= 0 || longest <= maxSide || image.width <= 0 || image.height <= 0) {
        return image;
    }
    Image out;
    // The product is taken in long long since it can exceed int. The minimum of 1 keeps thin
    // images alive: 1000x2 at maxSide 100 would otherwise get height 0.
    out.width = std::max(1, static_cast<int>(static_cast<long long>(image.width) * maxSide / longest));
    out.height = std::max(1, static_cast<int>(static_cast<long long>(image.height) * maxSide / longest));
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // Neighbouring ranges meet without gap or overlap: 5 source rows into 2 give rows 0-1 and
        // 2-4. The last range ends exactly at the image height.
        const int y0 = static_cast<int>(static_cast<long long>(y) * image.height / out.height);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * image.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * image.width / out.width);
            const int x1 =
                std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * image.width / out.width));
            unsigned long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::size_t i = (static_cast<std::size_t>(sy) * image.width + sx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += image.rgba[i + c];
                    }
                }
            }
            const unsigned long n = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
            const std::size_t o = (static_cast<std::size_t>(y) * out.width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Adding half the divisor rounds to nearest: a sum of 10 over 4 pixels gives 3,
                // not 2.
                out.rgba[o + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }
    return out;
}

// With no preset answer the callback receives an empty path.
void Gallery::PickImage(const std::string& title, const std::string& /*mimeType*/,
                        const std::function<void(const std::string& path)>& onPicked) {
    m_lastTitle = title;
    if (onPicked) {
        onPicked(m_pickAnswer.value_or(std::string()));
    }
}

ImageResult Gallery::LoadImageAtPath(const std::string& path, int maxSide) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Failure{"cannot open " + path};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageResult decoded = DecodeImage(bytes);
    if (!decoded) {
        return decoded;
    }
    return ScaleToFit(decoded.Value(), maxSide);
}

// Every path ends in a single answer to onDone, if one was given. Both names are checked before
// anything is encoded or written.
void Gallery::SaveImageToGallery(const Image& image, const std::string& album, const std::string& fileName,
                                 const std::function<void(bool ok, const std::string& pathOrError)>& onDone) {
    auto answer = [&](bool ok, const std::string& text) {
        if (onDone) {
            onDone(ok, text);
        }
    };
    if (!IsSingleName(album) || !IsSingleName(fileName)) {
        answer(false, "album and file name must be single names");
        return;
    }
    Result<Bytes> png = EncodePng(image);
    if (!png) {
        answer(false, png.Error());
        return;
    }
    const std::string name = album + "/" + fileName;
    if (Result<void> written = Files::WriteAllBytes(name, png.Value()); !written) {
        answer(false, written.Error());
        return;
    }
    Result<std::filesystem::path> path = Files::Resolve(name);
    // If the full path can't be resolved, the file is already written, so the save still succeeds
    // and reports the relative name.
    Saved saved{album, fileName, path ? path.Value().string() : name};
    m_saved.push_back(saved);
    // The record is in m_saved before either callback runs, and onSaved comes before onDone. Both
    // get data from the local copy, so a change to m_saved can't disturb them.
    if (onSaved) {
        onSaved(saved);
    }
    answer(true, saved.path);
}

std::vector<std::string> FileDialog::OpenFilePanel(const std::string& title, const std::string& /*directory*/,
                                                   const std::vector<Filter>& filters, bool /*multiselect*/) {
    m_lastTitle = title;
    if (!m_answer || m_answer->empty()) {
        return {};
    }
    // No filters means any file passes. Otherwise the extension is compared in lower case without
    // its dot, so filters must be written like "png".
    if (!filters.empty()) {
        const std::string ext = LowerExtension(*m_answer);
        const bool allowed = std::any_of(filters.begin(), filters.end(), [&](const Filter& f) {
            return std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end();
        });
        if (!allowed) {
            return {};
        }
    }
    return {*m_answer};
}

CameraFeed::CameraFeed(std::string deviceName, int width, int height)
    : m_name(std::move(deviceName)), m_width(std::max(1, width)), m_height(std::max(1, height)) {
    // Only one feed plays at a time: a new one stops its predecessor, which Play then refuses to
    // restart.
    if (g_currentFeed != nullptr) {
        g_currentFeed->Stop();
    }
    g_currentFeed = this;
    ++g_liveFeeds;
}

CameraFeed::~CameraFeed() {
    // An older feed destroyed after being replaced must leave the newer feed's slot alone.
    if (g_currentFeed == this) {
        g_currentFeed = nullptr;
    }
    --g_liveFeeds;
}

void CameraFeed::Play() {
    if (g_currentFeed == this) {
        m_playing = true;
    }
}

void CameraFeed::Stop() {
    m_playing = false;
}

Image CameraFeed::CurrentFrame() {
    Image out;
    out.width = m_width;
    out.height = m_height;
    out.rgba.assign(static_cast<std::size_t>(m_width) * m_height * 4, 0);
    // A stopped feed gives opaque black and doesn't advance the frame counter, so the pattern
    // resumes where it left off.
    if (!m_playing) {
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) {
            out.rgba[i] = 255;
        }
        return out;
    }
    // Diagonal colour bands shifted by one pixel per frame read.
    const std::int64_t shift = m_frame++;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * m_width + x) * 4;
            // Bands are 8 pixels wide: in frame 0, row 0, x 0-7 is red, 8-15 green, 16-23 blue,
            // then red again. The picture repeats every 24 frames.
            const std::int64_t band = (x + y + shift) / 8;
            out.rgba[i + 0] = static_cast<std::uint8_t>((band % 3 == 0) ? 255 : 0);
            out.rgba[i + 1] = static_cast<std::uint8_t>((band % 3 == 1) ? 255 : 0);
            out.rgba[i + 2] = static_cast<std::uint8_t>((band % 3 == 2) ? 255 : 0);
            out.rgba[i + 3] = 255;
        }
    }
    return out;
}

int CameraFeed::LiveCount() {
    return g_liveFeeds;
}

namespace Photos {

Gallery& TheGallery() {
    static Gallery builtIn;
    return g_gallery != nullptr ? *g_gallery : builtIn;
}

FileDialog& TheFileDialog() {
    static FileDialog builtIn;
    return g_dialog != nullptr ? *g_dialog : builtIn;
}

// Returned by mutable reference, so callers can edit the device list for the whole process.
std::vector<CameraDeviceInfo>& CameraDevices() {
    static std::vector<CameraDeviceInfo> devices{{"Front Camera", true}};
    return devices;
}

// Passing null restores the built-in object. Installed objects must stay alive until they are
// replaced.
void Install(Gallery* gallery, FileDialog* dialog) {
    g_gallery = gallery;
    g_dialog = dialog;
}

}  // namespace Photos

}  // namespace Expo::Platform
