// One brochure the hall's viewer may show again without downloading it twice.
#pragma once

#include <memory>
#include <string>

#include "platform/pdf.h"

namespace Project::Scripts {

struct PdfInformation {
    std::string pdfLink;  // not read: the current stall's address is what loads
    bool downloaded = false;
    std::shared_ptr<Expo::Platform::PdfDocument> document;
};

}  // namespace Project::Scripts
