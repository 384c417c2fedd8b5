// PDFs made to order for tests: A4 pages, each filled with one colour, so that a drawn
// page can be checked by its pixels.
#pragma once

#include <string>
#include <vector>

#include "exhibition/media.h"

namespace TestSupport {

// A PDF of A4 pages, each filled with one colour ("r g b" in 0..1).
inline std::string ColourPagesPdf(const std::vector<std::string>& colours) {
    const int n = static_cast<int>(colours.size());
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < n; ++i) {
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (int i = 0; i < n; ++i) {
        const std::string content = colours[static_cast<std::size_t>(i)] + " rg 0 0 595 842 re f\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "endstream");
    }
    return Expo::Services::Exhibition::PdfFile(objects);
}

}  // namespace TestSupport
