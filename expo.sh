#!/usr/bin/env bash
# The project's two commands:
#   ./expo.sh test    install what is missing, build, run the whole test suite
#   ./expo.sh demo    build, start the stand-in peers and run a visitor through the app
#   ./expo.sh play    build, start the stand-in peers and open the app in a window
#                     (./expo.sh play VISIT runs a visit in the window)
# Extra: ./expo.sh build [preset]
#        ./expo.sh test-asan [platform]   sanitizer build's tests (all, or the platform layer's)
set -euo pipefail
cd "$(dirname "$0")"

jobs=${EXPO_JOBS:-$(nproc)}

build() {
  local preset=$1
  scripts/setup
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

run_tests() {
  local preset=$1
  shift
  build "$preset"
  ctest --preset "$preset" -j "$jobs" "$@"
}

cmd=${1:-test}
shift || true
case "$cmd" in
  build) build "${1:-debug}" ;;
  test) run_tests debug "$@" ;;
  test-asan)
    if [[ "${1:-}" == "platform" ]]; then
      scripts/setup
      cmake --preset asan >/dev/null
      cmake --build --preset asan -j "$jobs" --target platform_tests
      ctest --preset asan -j "$jobs" -L platform
    else
      run_tests asan "$@"
    fi
    ;;
  demo)
    build release
    exec scripts/demo "$@"
    ;;
  play)
    build release
    EXPO_DEMO_COMMAND=play exec scripts/demo "$@"
    ;;
  *)
    echo "usage: $0 {test|demo|play|build [preset]|test-asan [platform]}" >&2
    exit 2
    ;;
esac
