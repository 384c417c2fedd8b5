// The hall's brochure viewer: loads the current stall's brochure into the PDF viewer and
// keeps loaded documents in `pdfInformation` entries to show again.
//
// An empty brochure address shows "No Brochure Found." in the status line and sends no
// analytics; a brochure that cannot be loaded (no answer, not a PDF) shows the same line,
// after "brochure_open" has already left for the load that started.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pdf.h"
#include "platform/ui.h"
#include "stalls/PdfInformation.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

class PdfController : public Expo::Platform::Component {
public:
    static constexpr const char* kNoBrochureText = "No Brochure Found.";

    Expo::Platform::Ref<Expo::Platform::PdfViewer> pdfViewer;
    Expo::Platform::Ref<Expo::Platform::UI::Text> pdfStatus;
    std::vector<::Project::Scripts::PdfInformation> pdfInformation;  // empty unless the scene fills it
    int _currentPdfInformation = 0;

    void OnShowPDF(int _pdfindex);  // Entry _pdfindex's document again; else loads from the link.
    void LoadDocumentFromLink();    // Loads CurrentPdfURL (page 0) and sends "brochure_open".

protected:
    void Start() override;

private:
    void DocumentLoaded(const std::shared_ptr<Expo::Platform::PdfDocument>& document);
    void DocumentFailed();
    void SetStatus(const std::string& text);

    Expo::Platform::Subscription m_loaded;
    Expo::Platform::Subscription m_failed;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
