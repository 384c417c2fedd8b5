// Decoded pictures: PNG and JPEG reading, PNG writing, and picture downloads.
//
// Pixels are 8-bit RGBA, rows top to bottom, no padding. Input that is not a
// complete PNG or JPEG, or that would decode to more than kMaxImagePixels, is
// a failure with a message; nothing is thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "platform/result.h"

namespace Expo::Platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes.
};

using ImageResult = Result<Image>;

inline constexpr long long kMaxImagePixels = 8192LL * 8192LL;  // Larger pictures are refused, not decoded.

ImageResult DecodeImage(std::span<const std::uint8_t> bytes);  // PNG or JPEG, told apart by content.
ImageResult DecodeImage(std::string_view bytes);               // The same, from bytes held in a string.
Result<Bytes> EncodePng(const Image& image);  // Fails when the size and the pixel count disagree.

// GETs `url` without headers and decodes the body. Transport failures and HTTP
// 400 or more fail with the response's error text; a body that is no picture
// fails too. `onComplete` runs from the transport's Poll(), exactly once unless
// the returned request is cancelled.
HttpRequestId DownloadImage(std::string url, std::function<void(ImageResult)> onComplete);
HttpRequestId DownloadImage(HttpTransport& transport, std::string url,
                            std::function<void(ImageResult)> onComplete);  // Over a given transport.

}  // namespace Expo::Platform
