// The PDF reader over libpoppler-cpp, for Pdf::SetReader. Poppler's headers stay in
// poppler_pdf.cpp; its own complaints about a damaged file go to the log at information
// level rather than to standard error.
#pragma once

#include "platform/pdf.h"

namespace Expo::Platform {

PdfReader PopplerPdfReader();  // Reads with poppler; refuses locked (password) documents.

}  // namespace Expo::Platform
