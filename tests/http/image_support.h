// Small pictures for decoding tests, written by the reference encoders.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image.h"

namespace Expo::Platform::Testing {

// A picture whose pixels follow a simple pattern, so any misplaced row or channel shows.
Image PatternImage(int width, int height);

// The image as a baseline JPEG (quality 95); `gray` writes one channel.
std::string EncodeJpeg(const Image& image, bool gray = false);

// The largest channel difference between two pictures (alpha too unless told not to), or 256 when
// the sizes differ.
int MaxChannelDifference(const Image& a, const Image& b, bool alpha = true);

}  // namespace Expo::Platform::Testing
