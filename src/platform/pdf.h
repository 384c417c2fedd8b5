// The PDF viewer: loads a document from a web address through the HTTP interface, reads
// it with the installed PDF reader and shows one page as a texture.
//
// Rules:
// - Only http(s) addresses load; anything else fails without a request.
// - A load completes in a later frame than the call: documentLoaded with the document,
//   or loadFailed with the reason (no answer, an HTTP error, a file that is not a PDF,
//   a document that cannot be read or has no pages). Nothing is kept of a failed load.
// - A new load or UnloadDocument drops a load in flight; its answer is ignored.
// - The page is drawn into a texture `renderWidth` pixels across (height from the page's
//   aspect) and put on `screen` when one is set.
// - Reading is done by the reader installed with Pdf::SetReader (the client host installs
//   the poppler one); without a reader every load fails and says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/world3d/texture.h"

namespace Expo::Platform {

namespace UI {
class RawImage;
}

// A document that has been read; immutable and shared.
class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual int PageCount() const = 0;  // At least 1 for a document a reader returned.
    // Page `index` (from 0) drawn `width` pixels across, white behind; null when it cannot be drawn.
    virtual std::shared_ptr<Texture2D> RenderPage(int index, int width) const = 0;
};

// Reads a whole file; null with `error` set when it is not a readable PDF.
using PdfReader = std::function<std::shared_ptr<PdfDocument>(std::string bytes, std::string& error)>;

namespace Pdf {
void SetReader(PdfReader reader);  // Replaces the process-wide reader (empty: none).
PdfReader CurrentReader();         // The installed reader, or an empty one.
// Reads with the installed reader; without one, null and "No PDF reader is installed".
std::shared_ptr<PdfDocument> Read(std::string bytes, std::string& error);
bool LooksLikePdf(std::string_view bytes);  // Starts with "%PDF-" (after at most 1 KiB of anything).

// Installs a reader for its lifetime and puts the previous one back (tests).
class ScopedReader {
public:
    explicit ScopedReader(PdfReader reader);
    ~ScopedReader();
    ScopedReader(const ScopedReader&) = delete;
    ScopedReader& operator=(const ScopedReader&) = delete;

private:
    PdfReader m_previous;
};
}  // namespace Pdf

enum class PdfViewerState { Empty, Loading, Loaded, Failed };

class PdfViewer : public Component {
public:
    int renderWidth = 600;     // Pixels across of the drawn page.
    Ref<UI::RawImage> screen;  // Shows the drawn page, when set.

    OwnedEvent<PdfViewer, std::shared_ptr<PdfDocument>> documentLoaded;  // A load completed.
    OwnedEvent<PdfViewer, std::string> loadFailed;                       // A load failed: why.

    void LoadDocumentFromWeb(const std::string& url, int page = 0);  // Fetches and reads (see rules).
    // Shows an already read document at once (no notification); null unloads.
    void LoadDocument(std::shared_ptr<PdfDocument> document, int page = 0);
    void UnloadDocument();    // Drops the document, the page and any load in flight.
    bool GoToPage(int page);  // Draws another page; false when out of range.

    PdfViewerState state() const { return m_state; }                                 // Where the viewer is.
    const std::shared_ptr<PdfDocument>& document() const { return m_document; }      // Null when none.
    int pageCount() const { return m_document ? m_document->PageCount() : 0; }       // 0 when none.
    int currentPage() const { return m_page; }                                       // Page shown (from 0).
    const std::shared_ptr<Texture2D>& pageTexture() const { return m_pageTexture; }  // Null when none.
    const std::string& lastError() const { return m_error; }  // Why the last load failed.
    const std::string& url() const { return m_url; }          // Address of the last load.

protected:
    void OnDestroy() override;

private:
    void Completed(std::uint64_t load, HttpResponse response, int page);
    void Fail(std::string why);
    void Show(int page);
    void CancelLoad();

    PdfViewerState m_state = PdfViewerState::Empty;
    std::shared_ptr<PdfDocument> m_document;
    std::shared_ptr<Texture2D> m_pageTexture;
    int m_page = 0;
    std::string m_url;
    std::string m_error;
    std::uint64_t m_load = 0;  // number of the load in flight; answers of older ones are dropped
    HttpRequestId m_request = 0;
};

}  // namespace Expo::Platform
