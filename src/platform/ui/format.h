// Small text formatting shared by the UI dump and element states.
#pragma once

#include <string>
#include <string_view>

namespace Expo::Platform::UI {

// In double quotes, with \n, \" and \\ escaped and \r dropped: one line, for the dump, the
// transcript and messages that name a value.
std::string Quote(std::string_view text);
std::string FormatAmount(float value);  // Two decimals ("0.50").

}  // namespace Expo::Platform::UI
