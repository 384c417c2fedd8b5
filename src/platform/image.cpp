/*
 * Turns PNG and JPEG bytes into packed RGBA pixels, writes such pixels back as PNG, and fetches
 * pictures over HTTP. DecodeImage looks at the leading bytes and picks the libpng or the libjpeg
 * path; both read the header and check the dimensions before they allocate pixels. The JPEG path
 * keeps its working data in a JpegState owned by DecodeJpeg, because fatal libjpeg errors leave by
 * longjmp and the outcome is judged afterwards from the flags stored there. DownloadImage passes a
 * successful response body through the same decoder, so download and decoding errors reach the
 * caller alike, as a Failure.
 */
#include "platform/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

namespace Expo::Platform {

namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Multiplies in 64 bits, so two 32-bit dimensions cannot overflow. 8192x8192 still passes,
// 8193x8192 does not. A zero side is refused here too, so later steps can rely on at least one
// pixel.
bool TooLarge(unsigned long long width, unsigned long long height) {
    return width == 0 || height == 0 || width * height > static_cast<unsigned long long>(kMaxImagePixels);
}

std::string SizeText(unsigned long long width, unsigned long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

ImageResult DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return Failure{std::string("Invalid PNG image: ") + png.message};
    }
    // Only the header has been read at this point, so a small file that declares huge dimensions
    // is refused before the pixel buffer is allocated.
    if (TooLarge(png.width, png.height)) {
        const std::string size = SizeText(png.width, png.height);
        png_image_free(&png);
        return Failure{"Image too large: " + size};
    }
    // Asking for RGBA makes libpng convert grey, palette and 16-bit pictures itself. It has to be
    // set before PNG_IMAGE_SIZE, which derives the buffer size from the format: 4 bytes per pixel
    // here.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows without padding, top row first, which is the layout Image
    // promises.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        return Failure{"Invalid PNG image: " + message};
    }
    png_image_free(&png);
    return image;
}

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to DecodeJpegInto. Everything that function touches after setjmp
// lives in this struct, in the caller's frame, so nothing is left half-built.
struct JpegState {
    jpeg_decompress_struct info;
    struct Errors {
        // Must stay the first member: libjpeg hands back a pointer to the manager, and the
        // callbacks cast it to the enclosing Errors.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        bool truncated;
    } errors;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> row;
    unsigned width;
    unsigned height;
    bool tooLarge;
};

// Formats the message before jumping, while the error's code and parameters are still in the
// manager. DecodeJpeg reads the text later from the state.
void OnJpegFatal(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegState::Errors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Replaces libjpeg's default handler, which would print to stderr. Warnings other than the
// premature end are ignored, so a slightly damaged picture still decodes.
void OnJpegMessage(j_common_ptr info, int level) {
    // Only warnings matter: a premature end leaves grey rows, which we refuse.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegState::Errors*>(info->err)->truncated = true;
    }
}

bool DecodeJpegInto(const std::uint8_t* data, std::size_t size, JpegState* s) {
    // The error manager goes in before jpeg_create_decompress, since creation itself can already
    // report a fatal error.
    s->info.err = jpeg_std_error(&s->errors.manager);
    s->errors.manager.error_exit = OnJpegFatal;
    s->errors.manager.emit_message = OnJpegMessage;
    s->errors.message[0] = '\0';
    s->errors.truncated = false;
    s->tooLarge = false;
    // Fatal errors from the calls below land here a second time, with setjmp returning 1. The jump
    // target is valid only while this function is running, so libjpeg must not be called on this
    // state after it returns.
    if (setjmp(s->errors.jump)) {
        jpeg_destroy_decompress(&s->info);
        return false;
    }
    jpeg_create_decompress(&s->info);
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s->info, TRUE);
    s->width = s->info.image_width;
    s->height = s->info.image_height;
    if (TooLarge(s->width, s->height)) {
        s->tooLarge = true;
        jpeg_destroy_decompress(&s->info);
        return false;
    }
    // libjpeg turns YCCK into CMYK but does not turn CMYK into RGB, so those two are read as CMYK
    // and converted below. Either output has 4 bytes per pixel, so the stride is the same.
    const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    s->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&s->info);
    const std::size_t stride = static_cast<std::size_t>(s->info.output_width) * 4;
    s->rgba.resize(stride * s->info.output_height);
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW target = s->rgba.data() + stride * s->info.output_scanline;
        jpeg_read_scanlines(&s->info, &target, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK inverted; either way this yields plain RGB.
        const bool inverted = s->info.saw_Adobe_marker;
        for (std::size_t i = 0; i < s->rgba.size(); i += 4) {
            unsigned c = s->rgba[i], m = s->rgba[i + 1], y = s->rgba[i + 2], k = s->rgba[i + 3];
            // After this step 255 means no ink in every channel, and colour times black gives the
            // light left. Plain red ink (0, 255, 255, 0) becomes (255, 0, 0, 255) and then RGB
            // (255, 0, 0).
            if (!inverted) {
                c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            }
            s->rgba[i] = static_cast<std::uint8_t>(c * k / 255);
            s->rgba[i + 1] = static_cast<std::uint8_t>(m * k / 255);
            s->rgba[i + 2] = static_cast<std::uint8_t>(y * k / 255);
            s->rgba[i + 3] = 255;
        }
    }
    // Reads on to the end marker, so a premature end can still be noticed here; that is why the
    // caller tests `truncated` only after this function returns.
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    return true;
}

ImageResult DecodeJpeg(std::span<const std::uint8_t> bytes) {
    auto state = std::make_unique<JpegState>();
    const bool ok = DecodeJpegInto(bytes.data(), bytes.size(), state.get());
    // Tested before `ok`, because an oversized picture also returns false but leaves the error
    // message empty.
    if (state->tooLarge) {
        return Failure{"Image too large: " + SizeText(state->width, state->height)};
    }
    if (!ok) {
        return Failure{std::string("Invalid JPEG image: ") + state->errors.message};
    }
    if (state->errors.truncated) {
        return Failure{"Invalid JPEG image: the data ends early"};
    }
    Image image;
    image.width = static_cast<int>(state->info.output_width);
    image.height = static_cast<int>(state->info.output_height);
    image.rgba = std::move(state->rgba);
    return image;
}

}  // namespace

ImageResult DecodeImage(std::span<const std::uint8_t> bytes) {
    if (IsPng(bytes)) {
        return DecodePng(bytes);
    }
    if (IsJpeg(bytes)) {
        return DecodeJpeg(bytes);
    }
    return Failure{bytes.empty() ? "Not an image: the data is empty" : "Not an image: neither PNG nor JPEG"};
}

ImageResult DecodeImage(std::string_view bytes) {
    return DecodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Checks that both sides are positive before the size product, so a negative side is not converted
// to a huge unsigned number. The error text shows such a side as 0 for the same reason.
Result<Bytes> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return Failure{"Cannot write PNG: the pixels do not match " +
                       SizeText(image.width > 0 ? image.width : 0, image.height > 0 ? image.height : 0)};
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the encoded size; the second call writes into a
    // buffer of that size and reports the bytes used.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        return Failure{std::string("Cannot write PNG: ") + png.message};
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        return Failure{std::string("Cannot write PNG: ") + png.message};
    }
    out.resize(size);
    return out;
}

HttpRequestId DownloadImage(HttpTransport& transport, std::string url,
                            std::function<void(ImageResult)> onComplete) {
    return transport.Send(HttpRequest::Get(std::move(url)),
                          [onComplete = std::move(onComplete)](HttpResponse response) {
                              // Without a callback nobody would receive the picture, so it is not
                              // decoded.
                              if (!onComplete) {
                                  return;
                              }
                              if (!response.Ok()) {
                                  onComplete(Failure{response.error});
                                  return;
                              }
                              // Any status below 400 gets here, so an empty 204 answer ends as
                              // "Not an image: the data is empty".
                              onComplete(DecodeImage(response.body));
                          });
}

// With no transport installed, Http::Transport() supplies one that fails each request, so the
// callback still gets a Failure.
HttpRequestId DownloadImage(std::string url, std::function<void(ImageResult)> onComplete) {
    return DownloadImage(Http::Transport(), std::move(url), std::move(onComplete));
}

}  // namespace Expo::Platform
