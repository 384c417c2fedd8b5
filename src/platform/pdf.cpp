/*
 * Loads a PDF from the web or takes a finished document, and shows one page of it as a texture.
 * Parsing is left to a single installed reader shared by the whole program. A web load runs from
 * LoadDocumentFromWeb through Completed and ends in Show or Fail, while LoadDocument goes straight
 * to Show. Each new load raises a counter, so late results of an older one are recognised and
 * dropped.
 */
#include "platform/pdf.h"

#include <algorithm>
#include <utility>

#include "platform/engine/guard.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/webview.h"

namespace Expo::Platform {

namespace {

// Starts empty, so Read reports an error until SetReader has been called. No lock guards it.
PdfReader& InstalledReader() {
    static PdfReader reader;
    return reader;
}

}  // namespace

namespace Pdf {

void SetReader(PdfReader reader) {
    InstalledReader() = std::move(reader);
}

PdfReader CurrentReader() {
    return InstalledReader();
}

std::shared_ptr<PdfDocument> Read(std::string bytes, std::string& error) {
    const PdfReader& reader = InstalledReader();
    if (!reader) {
        error = "No PDF reader is installed";
        return nullptr;
    }
    return reader(std::move(bytes), error);
}

bool LooksLikePdf(std::string_view bytes) {
    // Readers accept junk before the header, as long as the header comes early.
    const std::size_t at = bytes.substr(0, 1024 + 5).find("%PDF-");
    return at != std::string_view::npos;
}

// Saves the old reader before replacing it. Nested scopes must end in reverse order for the right
// reader to come back.
ScopedReader::ScopedReader(PdfReader reader) : m_previous(CurrentReader()) {
    SetReader(std::move(reader));
}

ScopedReader::~ScopedReader() {
    SetReader(std::move(m_previous));
}

}  // namespace Pdf

void PdfViewer::LoadDocumentFromWeb(const std::string& url, int page) {
    CancelLoad();
    m_document.reset();
    m_pageTexture.reset();
    m_page = 0;
    m_url = url;
    m_error.clear();
    m_state = PdfViewerState::Loading;
    // The callbacks keep this number by value and compare it with m_load when they run.
    const std::uint64_t load = ++m_load;
    if (!IsWebAddress(url)) {
        // Same shape as a failed download: reported in a later frame.
        if (Engine* engine = Engine::Current()) {
            engine->Post(WhileAlive(*this, [this, load] {
                if (load == m_load) {
                    Fail("Not a web address");
                }
            }));
        }
        return;
    }
    m_request = Http::Send(HttpRequest::Get(url), WhileAlive(*this, [this, load, page](HttpResponse r) {
                               Completed(load, std::move(r), page);
                           }));
}

void PdfViewer::Completed(std::uint64_t load, HttpResponse response, int page) {
    // This test must come before m_request is cleared, since by then that field may belong to a
    // newer load.
    if (load != m_load) {
        return;
    }
    m_request = 0;
    if (!response.Ok()) {
        Fail(response.error.empty() ? "No answer" : response.error);
        return;
    }
    if (!Pdf::LooksLikePdf(response.body)) {
        Fail("The file is not a PDF");
        return;
    }
    std::string error;
    std::shared_ptr<PdfDocument> document = Pdf::Read(std::move(response.body), error);
    // A reader may succeed and still return a document without pages; error is then empty and the
    // general message is used.
    if (!document || document->PageCount() < 1) {
        Fail(error.empty() ? "The document has no pages" : error);
        return;
    }
    m_document = document;
    m_state = PdfViewerState::Loaded;
    // Page numbers start at 0: asking for page 9 of a 3-page document shows page 2, and -1 shows
    // page 0.
    Show(std::clamp(page, 0, m_document->PageCount() - 1));
    // Raised last, so handlers find the state and the page already set.
    documentLoaded.Raise(document);
}

void PdfViewer::Fail(std::string why) {
    Log::Warning("The PDF viewer could not load a document: " + why);
    m_state = PdfViewerState::Failed;
    m_error = why;
    loadFailed.Raise(std::move(why));
}

void PdfViewer::LoadDocument(std::shared_ptr<PdfDocument> document, int page) {
    CancelLoad();
    // Makes any callback still pending from a web load stale, so it cannot replace this document.
    ++m_load;
    m_error.clear();
    m_document = std::move(document);
    m_pageTexture.reset();
    m_page = 0;
    if (!m_document || m_document->PageCount() < 1) {
        // A document without pages is treated like none at all; Show(0) then clears the screen's
        // texture.
        m_document.reset();
        m_state = PdfViewerState::Empty;
        Show(0);
        return;
    }
    m_state = PdfViewerState::Loaded;
    Show(std::clamp(page, 0, m_document->PageCount() - 1));
}

void PdfViewer::UnloadDocument() {
    LoadDocument(nullptr);
    m_url.clear();
}

bool PdfViewer::GoToPage(int page) {
    if (!m_document || page < 0 || page >= m_document->PageCount()) {
        return false;
    }
    Show(page);
    return true;
}

// Callers must pass a page that exists, unless there is no document. If drawing fails, the page
// number still changes and the screen's texture becomes null.
void PdfViewer::Show(int page) {
    m_page = page;
    m_pageTexture = m_document ? m_document->RenderPage(page, renderWidth) : nullptr;
    if (m_document && !m_pageTexture) {
        Log::Warning("The PDF viewer could not draw page " + std::to_string(page + 1));
    }
    if (screen) {
        screen->texture = m_pageTexture;
    }
}

// Zero means that no request is in flight, so calling this twice does no harm.
void PdfViewer::CancelLoad() {
    if (m_request != 0) {
        Http::Transport().Cancel(m_request);
        m_request = 0;
    }
}

void PdfViewer::OnDestroy() {
    CancelLoad();
}

}  // namespace Expo::Platform
