/*
 * Exercises image decoding, PNG encoding and image download without a network. Good files come
 * from encoding generated pictures, and damaged ones from cutting or patching those bytes. The
 * decoding and encoding tests compare pixels or the start of the error text. The download tests
 * use a scripted transport and look at the results after Poll has run the completions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_support.h"
#include "platform/headless/scripted_http.h"
#include "platform/image.h"

using namespace Expo::Platform;
using namespace Expo::Platform::Testing;

namespace {

std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A failed encoding is recorded as a test failure and gives an empty string, so the caller carries
// on.
std::string PngOf(const Image& image) {
    auto png = EncodePng(image);
    EXPECT_TRUE(png.Ok()) << png.Error();
    return png.Ok() ? AsString(*png) : std::string();
}

// Computes the CRC-32 that PNG chunks use, one bit at a time. Subtracting the low bit from zero
// gives a mask of all ones or all zeros, so the constant is mixed in only when that bit was set.
std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Writes the highest byte first: 100000 is stored as 00 01 86 A0.
void PutBigEndian32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
}

// A valid PNG whose header claims another size (with a correct checksum).
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string png = PngOf(PatternImage(2, 2));
    // After the 8 signature bytes comes the header chunk: length at 8, type at 12, width at 16,
    // height at 20 and checksum at 29. The checksum covers the type and 13 data bytes, 17 in all
    // from offset 12, so it is computed after both sizes are patched. A stale one would make the
    // file fail as corrupt instead of too large.
    PutBigEndian32(png, 16, width);
    PutBigEndian32(png, 20, height);
    PutBigEndian32(png, 29, Crc32(std::string_view(png).substr(12, 17)));
    return png;
}

// Patches the size in the baseline frame header. Behind the two marker bytes lie a two-byte length
// and one precision byte, so the height starts at offset 5 and the width at 7, high byte first.
// Unlike PNG, there is no checksum to renew.
std::string JpegClaiming(std::uint16_t width, std::uint16_t height) {
    std::string jpeg = EncodeJpeg(PatternImage(8, 8));
    const auto sof = jpeg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    // PNG is lossless, so the pixels must match exactly, alpha included.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 5}, {64, 3}}) {
        const Image source = PatternImage(w, h);
        const auto decoded = DecodeImage(PngOf(source));
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_EQ(decoded->rgba, source.rgba) << w << "x" << h;
    }
}

TEST(Image, JpegDecodesToOpaqueRgba) {
    const Image source = PatternImage(32, 16);
    // The gray encoder keeps only red, so the decoder is expected to repeat that value in all
    // three colours.
    Image grayExpected = source;
    for (std::size_t i = 0; i < grayExpected.rgba.size(); i += 4) {
        grayExpected.rgba[i + 1] = grayExpected.rgba[i + 2] = grayExpected.rgba[i];
    }
    struct Case {
        const char* label;
        bool gray;
        const Image& expected;
    };
    for (const Case& c : {Case{"colour", false, source}, Case{"gray", true, grayExpected}}) {
        const auto decoded = DecodeImage(EncodeJpeg(source, c.gray));
        ASSERT_TRUE(decoded.Ok()) << c.label << ": " << decoded.Error();
        EXPECT_EQ(decoded->width, 32) << c.label;
        EXPECT_EQ(decoded->height, 16) << c.label;
        // Lossy compression needs a tolerance. Alpha is left out because JPEG carries none: the
        // source has 128 in its lower half, while the decoded picture must be 255 throughout.
        EXPECT_LE(MaxChannelDifference(*decoded, c.expected, false), 16) << c.label;
        for (std::size_t i = 3; i < decoded->rgba.size(); i += 4) {
            ASSERT_EQ(decoded->rgba[i], 255) << c.label << " pixel " << i / 4;
        }
    }
}

TEST(Image, RefusesWhatIsNotACompletePicture) {
    const std::string png = PngOf(PatternImage(16, 16));
    const std::string jpeg = EncodeJpeg(PatternImage(16, 16));
    std::string badCrc = png;
    // Flipping bits with a non-zero mask is certain to change the byte, whatever it held.
    badCrc[png.size() / 2] = static_cast<char>(badCrc[png.size() / 2] ^ 0x55);
    struct Case {
        const char* label;
        std::string bytes;
        const char* errorStart;
    };
    // The huge files contain only tiny pictures, so the size must be refused from the header,
    // before missing pixels are noticed. At four bytes per pixel, 100000 by 100000 would take 40
    // billion bytes.
    const std::vector<Case> cases = {
        {"empty", "", "Not an image"},
        {"text", "hello world", "Not an image"},
        {"html", "<html><body>502 Bad Gateway</body></html>", "Not an image"},
        {"png signature only", png.substr(0, 8), "Invalid PNG image"},
        {"truncated png", png.substr(0, png.size() / 2), "Invalid PNG image"},
        {"corrupted png", badCrc, "Invalid PNG image"},
        {"jpeg start only", jpeg.substr(0, 3), "Invalid JPEG image"},
        {"truncated jpeg", jpeg.substr(0, jpeg.size() * 2 / 3), "Invalid JPEG image"},
        {"huge png", PngClaiming(100000, 100000), "Image too large: 100000x100000"},
        {"huge jpeg", JpegClaiming(60000, 60000), "Image too large: 60000x60000"},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeImage(c.bytes);
        ASSERT_FALSE(decoded.Ok()) << c.label;
        EXPECT_EQ(decoded.Error().rfind(c.errorStart, 0), 0u) << c.label << ": " << decoded.Error();
    }
}

TEST(Image, EncodePngRefusesPixelsThatDoNotMatchTheSize) {
    Image wrongCount = PatternImage(4, 4);
    wrongCount.rgba.pop_back();
    Image noWidth;
    noWidth.height = 3;
    // Two negative sides multiply to a positive count: -2 times -2 times 4 is 16, exactly the
    // bytes present. Comparing the count alone would accept this picture.
    Image negative = PatternImage(2, 2);
    negative.width = -2;
    negative.height = -2;
    for (const Image* image : {&wrongCount, &noWidth, &negative}) {
        const auto png = EncodePng(*image);
        EXPECT_FALSE(png.Ok());
        EXPECT_FALSE(png.Error().empty());
    }
}

TEST(Image, DownloadSendsABareGetAndReportsEachOutcome) {
    ScriptedHttpTransport http;
    const Image picture = PatternImage(5, 4);
    http.Reply(HttpMatch::Exact("GET", "http://cdn/logo.png"), HttpResponse::FromStatus(200, PngOf(picture)));
    http.Reply(HttpMatch::Exact("GET", "http://cdn/missing.png"),
               HttpResponse::FromStatus(404, "<h1>404</h1>"));
    http.Reply(HttpMatch::Exact("GET", "http://cdn/page"), HttpResponse::FromStatus(200, "<html></html>"));
    http.Reply(HttpMatch::Exact("GET", "http://cdn/down"),
               HttpResponse::Failed("Cannot connect to destination host"));

    std::vector<std::pair<std::string, ImageResult>> results;
    // The name is captured by value because it changes with each pass, while the completions run
    // only after the loop.
    for (const char* name : {"logo.png", "missing.png", "page", "down"}) {
        DownloadImage(http, std::string("http://cdn/") + name,
                      [&results, name](ImageResult r) { results.emplace_back(name, std::move(r)); });
    }
    // Nothing may be reported before Poll; one Poll then delivers all four results in the order
    // they were sent.
    EXPECT_TRUE(results.empty());
    http.Poll();

    ASSERT_EQ(results.size(), 4u);
    ASSERT_TRUE(results[0].second.Ok()) << results[0].second.Error();
    EXPECT_EQ(results[0].second->rgba, picture.rgba);
    // For an error status the HTTP error is passed on and the body is not reported as a bad image.
    // The page that arrives with status 200 fails in the decoder instead.
    EXPECT_EQ(results[1].second.Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(results[2].second.Error().rfind("Not an image", 0), 0u) << results[2].second.Error();
    EXPECT_EQ(results[3].second.Error(), "Cannot connect to destination host");
    for (const auto& sent : http.Requests()) {
        EXPECT_EQ(sent.request.method, "GET");
        EXPECT_TRUE(sent.request.headers.empty());
        EXPECT_TRUE(sent.request.body.empty());
    }
}

TEST(Image, DownloadThroughTheCurrentTransport) {
    auto http = std::make_shared<ScriptedHttpTransport>();
    // This overload takes no transport and uses the current one, which is the scripted one while
    // this object lives.
    Http::ScopedTransport use(http);
    bool failed = false;
    DownloadImage("", [&](ImageResult r) { failed = !r.Ok() && !r.Error().empty(); });
    http->Poll();
    EXPECT_TRUE(failed) << "an empty address fails through the completion";
    // Even an empty address is handed to the transport, so its failure takes the same path as the
    // others.
    ASSERT_EQ(http->Requests().size(), 1u);
}

}  // namespace
