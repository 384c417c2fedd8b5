/*
 * Shows one brochure at a time, either a document kept from an earlier load or a download from the
 * corridor's CurrentPdfURL. OnShowPDF picks the source and records the entry index; the viewer's
 * loaded event later runs DocumentLoaded, which files the document under that index. The status
 * line is cleared when a load starts and filled when there is no address or the load fails.
 */
#include "stalls/PdfController.h"

#include "stalls/CorridorSceneReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

using namespace Expo::Platform;

void PdfController::Start() {
    if (pdfViewer) {
        m_loaded = pdfViewer->documentLoaded.Subscribe(
            [this](const std::shared_ptr<PdfDocument>& document) { DocumentLoaded(document); });
        m_failed = pdfViewer->loadFailed.Subscribe([this](const std::string&) { DocumentFailed(); });
    }
}

void PdfController::OnShowPDF(int _pdfindex) {
    // Without such an entry nothing was kept for it: the brochure loads from its address.
    if (_pdfindex >= 0 && _pdfindex < static_cast<int>(pdfInformation.size())) {
        // Set before the load starts, because DocumentLoaded files its result in the entry this
        // index names.
        _currentPdfInformation = _pdfindex;
        const ::Project::Scripts::PdfInformation& entry = pdfInformation[static_cast<std::size_t>(_pdfindex)];
        if (entry.downloaded && entry.document && pdfViewer) {
            pdfViewer->UnloadDocument();
            pdfViewer->LoadDocument(entry.document, 0);
            SetStatus("");
            return;
        }
    }
    LoadDocumentFromLink();
}

void PdfController::LoadDocumentFromLink() {
    if (pdfViewer) {
        pdfViewer->UnloadDocument();
    }
    auto* corridor = CorridorSceneReferenceManager::instance();
    const std::string url = corridor != nullptr ? corridor->CurrentPdfURL : std::string();
    if (url.empty()) {
        SetStatus(kNoBrochureText);
        return;
    }
    SetStatus("");
    if (pdfViewer) {
        pdfViewer->LoadDocumentFromWeb(url, 0);
    }
    // corridor cannot be null here: a null one gives an empty url, which has already returned
    // above.
    corridor->UpdateAnalytics("brochure_open");
}

void PdfController::DocumentLoaded(const std::shared_ptr<PdfDocument>& document) {
    SetStatus("");
    // With pdfInformation empty even the default index 0 is out of range, so the document is not
    // kept.
    if (_currentPdfInformation < 0 || _currentPdfInformation >= static_cast<int>(pdfInformation.size())) {
        return;
    }
    ::Project::Scripts::PdfInformation& entry =
        pdfInformation[static_cast<std::size_t>(_currentPdfInformation)];
    // Compares pointers, so an entry that already holds this very document is left alone.
    if (entry.document != document) {
        entry.document = document;
        entry.downloaded = true;
    }
}

void PdfController::DocumentFailed() {
    SetStatus(kNoBrochureText);
}

void PdfController::SetStatus(const std::string& text) {
    if (pdfStatus) {
        pdfStatus->SetText(text);
    }
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
