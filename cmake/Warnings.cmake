# Our own targets build with warnings as errors; third-party headers come in as SYSTEM.
# -Wrestrict is off: GCC 12 reports it falsely for std::string concatenation at -O3.
function(expo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
