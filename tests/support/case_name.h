// Names for the cases of parameterised tests, so that CTest lists a readable case
// ("Script/BadStep.IsReportedWithItsLineNumber/wait_2s_12") instead of a number or
// the bytes of a struct.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TestSupport {

// Letters and digits of the text, every other run of characters one '_', at most 40
// characters, then the case's index so that names stay unique.
inline std::string CaseName(std::string_view text, std::size_t index) {
    std::string name;
    for (char c : text) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
        if (name.size() >= 40) {
            break;
        }
    }
    if (!name.empty() && name.back() != '_') {
        name += '_';
    }
    return name + std::to_string(index);
}

}  // namespace TestSupport
