/*
 * Reads PDF bytes with poppler and draws single pages into RGBA textures. The reader function
 * checks the bytes, has poppler open them and returns a document only when it is unlocked and has
 * a page. That document owns both the bytes and poppler's object, and draws on request without
 * caching a page. Failures while reading set an error text, while failures while drawing only give
 * null.
 */
#include "platform/poppler/poppler_pdf.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/log.h"

namespace Expo::Platform {

namespace {

// Keeps a page from being drawn into a texture larger than anything a screen shows.
constexpr int kMaxSide = 8192;

class PopplerDocument final : public PdfDocument {
public:
    PopplerDocument(std::unique_ptr<const std::string> bytes, std::unique_ptr<poppler::document> document)
        : m_bytes(std::move(bytes)), m_document(std::move(document)) {}

    int PageCount() const override { return m_document->pages(); }

    std::shared_ptr<Texture2D> RenderPage(int index, int width) const override {
        if (index < 0 || index >= m_document->pages() || width < 1 || width > kMaxSide) {
            return nullptr;
        }
        std::unique_ptr<poppler::page> page(m_document->create_page(index));
        if (!page) {
            return nullptr;
        }
        // Page sizes are in points, 72 to the inch. The negated comparisons below also turn away a
        // NaN size, which `<= 0` would let through.
        const poppler::rectf box = page->page_rect(poppler::media_box);
        if (!(box.width() > 0) || !(box.height() > 0)) {
            return nullptr;
        }
        // The resolution that makes the page `width` pixels across: a 612 x 792 point page at
        // width 600 gives about 70.6 dpi and a height of about 776.
        const double dpi = 72.0 * width / box.width();
        // Width was checked above, but a narrow page can still grow too tall: 100 x 2000 points at
        // width 600 is 432 dpi and 12000 pixels high, so it is refused.
        if (box.height() * dpi / 72.0 > kMaxSide) {
            return nullptr;
        }
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
        renderer.set_image_format(poppler::image::format_argb32);
        renderer.set_paper_color(0xFFFFFFFF);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
            return nullptr;
        }
        // Sized from the drawn image rather than from `width`, so the loops below stay inside both
        // buffers however poppler rounds.
        auto texture = std::make_shared<Texture2D>(image.width(), image.height());
        std::vector<std::uint8_t>& rgba = texture->rgba();
        const char* data = image.const_data();
        for (int y = 0; y < image.height(); ++y) {
            // Rows are stepped by poppler's own stride, which need not equal four times the width.
            const char* row = data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row();
            for (int x = 0; x < image.width(); ++x) {
                std::uint32_t argb;
                std::memcpy(&argb, row + x * 4, 4);  // one native-endian word per pixel
                std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * image.width() + x) * 4];
                // The word is 0xAARRGGBB and the texture wants R, G, B, A: 0xFF102030 becomes 10
                // 20 30 FF.
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        texture->SetName("PDF page " + std::to_string(index + 1));
        return texture;
    }

private:
    std::unique_ptr<const std::string>
        m_bytes;  // poppler reads the file from here for the document's lifetime
    // Declared after m_bytes so that it is destroyed first, while the bytes it reads still exist.
    std::unique_ptr<poppler::document> m_document;
};

void ToLog(const std::string& message, void*) {
    Log::Info("PDF reader: " + message);
}

}  // namespace

PdfReader PopplerPdfReader() {
    static std::once_flag once;
    // The error handler is global to poppler, so it is set once however many readers are made.
    std::call_once(once, [] { poppler::set_debug_error_function(ToLog, nullptr); });
    return [](std::string bytes, std::string& error) -> std::shared_ptr<PdfDocument> {
        // Poppler takes the length as an int, so a larger size would not survive the cast below.
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
            error = "The file is not a PDF";
            return nullptr;
        }
        // On the heap first: poppler keeps reading these bytes for the document's lifetime.
        auto owned = std::make_unique<const std::string>(std::move(bytes));
        std::unique_ptr<poppler::document> document(
            poppler::document::load_from_raw_data(owned->data(), static_cast<int>(owned->size())));
        if (!document) {
            error = "The file is not a readable PDF";
            return nullptr;
        }
        if (document->is_locked()) {
            error = "The document is protected by a password";
            return nullptr;
        }
        // Keeps the promise that a returned document has at least one page.
        if (document->pages() < 1) {
            error = "The document has no pages";
            return nullptr;
        }
        // Moving the pointer leaves the string where it is, so the address given to poppler stays
        // valid.
        return std::make_shared<PopplerDocument>(std::move(owned), std::move(document));
    };
}

}  // namespace Expo::Platform
