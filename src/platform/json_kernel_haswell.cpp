// The reader compiled for CPUs with AVX2, BMI, PCLMUL and LZCNT (simdjson's
// haswell kernel). The build gives this file alone that instruction set and keeps
// all of its symbols but the entry point to itself (src/CMakeLists.txt); it runs
// only where simdjson found that set on the CPU.
#include "platform/json_reader.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__BMI__) && defined(__PCLMUL__) && defined(__LZCNT__)

#include <simdjson.h>

#include "platform/json_walk.h"

namespace Expo::Platform::Json::Detail {
const ReaderKernel* HaswellReader() {
    return &kReader;
}
}  // namespace Expo::Platform::Json::Detail

#else

namespace Expo::Platform::Json::Detail {
const ReaderKernel* HaswellReader() {
    return nullptr;
}
}  // namespace Expo::Platform::Json::Detail

#endif
