/*
 * Makes test pictures, writes them as JPEG through libjpeg and measures how far two pictures
 * differ. The pixels are tightly packed rows of four bytes, top row first; the encoder drops the
 * alpha byte, and the comparison can skip it. Since JPEG is lossy, tests use the measured
 * difference with a tolerance instead of asking for equality.
 */
#include "image_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace Expo::Platform::Testing {

Image PatternImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Smooth gradients survive JPEG well and still tell rows and channels apart.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            // Dividing by height - 1 lets the last row reach 255: five rows give 0, 63, 127, 191
            // and 255. A single row divides by 1 and gives 0.
            p[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<std::uint8_t>(255 - p[0] / 2);
            // Two alpha levels make a lost or forced alpha visible.
            p[3] = static_cast<std::uint8_t>(y < height / 2 ? 255 : 128);
        }
    }
    return image;
}

std::string EncodeJpeg(const Image& image, bool gray) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that must be set first, and the quality
    // afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* src = &image.rgba[static_cast<std::size_t>(info.next_scanline) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            if (gray) {
                // Gray takes the red channel as it is, without weighting the three colours.
                row[x] = src[x * 4];
            } else {
                row[x * 3] = src[x * 4];
                row[x * 3 + 1] = src[x * 4 + 1];
                row[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg allocated this buffer with malloc, and its pointer and size are final only after
    // jpeg_finish_compress.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

int MaxChannelDifference(const Image& a, const Image& b, bool alpha) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        // One more than two bytes can differ, so no tolerance accepts it.
        return 256;
    }
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (!alpha && i % 4 == 3) {
            continue;
        }
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

}  // namespace Expo::Platform::Testing
