// Downloaded pictures (PNG or JPEG, told apart by content) into pixels.
#include "platform/image.h"
#include "fuzz_support.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageResult image = DecodeImage(std::span<const std::uint8_t>(data, size));
    if (image) {
        FuzzSupport::Check(image->width > 0 && image->height > 0, "a decoded picture has a size");
        FuzzSupport::Check(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4,
                           "four bytes per pixel");
    }
    return 0;
}
