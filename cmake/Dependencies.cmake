# Every dependency is a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(glm REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat libavutil libavcodec libswscale libswresample)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
# The PDF viewer's reader (platform/poppler).
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
# The player window and the off-screen renderer.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h tweeny.h PATH_SUFFIXES tweeny)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

# Debian's cpp-httplib is split into a header and a shared library built with OpenSSL, zlib
# and Brotli support; its users must compile with the same definitions (they change the
# layout of its classes) and link the library.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(expo_thirdparty_headers INTERFACE)
target_include_directories(expo_thirdparty_headers SYSTEM INTERFACE
  ${HTTPLIB_INCLUDE_DIR} ${CLI11_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(expo_thirdparty_headers INTERFACE PkgConfig::HTTPLIB)

# simdjson reads JSON text (platform/json.cpp); Debian ships it without a CMake package.
find_library(SIMDJSON_LIBRARY simdjson REQUIRED)
find_path(SIMDJSON_INCLUDE_DIR simdjson.h REQUIRED)
add_library(expo_simdjson INTERFACE)
target_include_directories(expo_simdjson SYSTEM INTERFACE ${SIMDJSON_INCLUDE_DIR})
target_link_libraries(expo_simdjson INTERFACE ${SIMDJSON_LIBRARY})

if(EXPO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(EXPO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
