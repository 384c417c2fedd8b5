// The reader for any CPU: simdjson's builtin kernel for the build's flags, the
// plain (fallback) one since the build sets no -march.
#include "platform/json_reader.h"

#include <simdjson.h>

#include "platform/json_walk.h"

namespace Expo::Platform::Json::Detail {

const ReaderKernel& FallbackReader() {
    return kReader;
}

std::string_view ActiveImplementationName() {
    return simdjson::get_active_implementation()->name();
}

}  // namespace Expo::Platform::Json::Detail
