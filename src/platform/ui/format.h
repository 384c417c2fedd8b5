// Small text formatting shared by the UI dump and element states.
#pragma once

#include <string>
#include <string_view>

namespace Expo::Platform::UI {

std::string Quote(std::string_view text);  // In double quotes, with \n, \" and \\ escaped.
std::string FormatAmount(float value);     // Two decimals ("0.50").

}  // namespace Expo::Platform::UI
