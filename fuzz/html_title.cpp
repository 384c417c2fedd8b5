// Downloaded web pages: the title the web view reads out of them.
#include <string>

#include "fuzz_support.h"
#include "platform/webview.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string title = HtmlTitle(FuzzSupport::Text(data, size));
    FuzzSupport::Check(title.find_first_of("\t\n\r\f") == std::string::npos, "white space is collapsed");
    FuzzSupport::Check(title.empty() || (title.front() != ' ' && title.back() != ' '),
                       "the title is trimmed");
    FuzzSupport::Check(title.find("  ") == std::string::npos, "no run of spaces");
    return 0;
}
