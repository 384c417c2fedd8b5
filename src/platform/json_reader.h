// The text reader behind json.h, built for more than one instruction set.
// simdjson's On-Demand front end is compiled only for the kernel the compiler
// flags allow, and the build sets no -march, so the walk (json_walk.h) is built
// twice: plain (json_kernel_fallback.cpp) and for AVX2 (json_kernel_haswell.cpp,
// the one file given those flags). The AVX2 one runs when simdjson's own run-time
// choice for this CPU has AVX2 too; SIMDJSON_FORCE_IMPLEMENTATION=fallback forces
// the plain one.
//
// Only json*.cpp include this.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace Expo::Platform::Json::Detail {

struct ValueAccess {
    static std::vector<std::string>& Keys(Value& v) { return v.m_keys; }
    static std::vector<Value>& Items(Value& v) { return v.m_items; }
    static bool WrittenAsInteger(const Value& v) { return v.m_isInteger; }
};

// One compiled walk: reading text into a tree or a record, and mapping a tree
// onto a record.
struct ReaderKernel {
    std::string_view name;
    Result<void> (*parse)(Source text, Value& out);
    Result<void> (*parseInto)(Source text, const TypeDesc& type, void* target);
    Result<void> (*fillFromValue)(const Value& value, const TypeDesc& type, void* target);
};

const ReaderKernel* HaswellReader();   // AVX2, BMI, PCLMUL, LZCNT; nullptr when not built
const ReaderKernel& FallbackReader();  // any CPU

// The kernel in use, chosen on first use.
const ReaderKernel& ActiveReader();

// The name of the implementation simdjson chose for this CPU ("icelake", "haswell",
// "westmere", "fallback", ...).
std::string_view ActiveImplementationName();

// The double as Int when it is integral and in Int's range.
template <class Int>
bool IntegralFromDouble(double d, Int& out) {
    // The bounds are exact powers of two, so the comparison is exact in double.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = -lo;  // one past the maximum
    if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d >= hi) {
        return false;
    }
    out = static_cast<Int>(d);
    return true;
}

}  // namespace Expo::Platform::Json::Detail
