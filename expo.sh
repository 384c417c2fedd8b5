#!/usr/bin/env bash
# The project's two commands:
#   ./expo.sh test    install what is missing, build everything, run the whole test suite
#   ./expo.sh demo    build the client and the stand-in peers only, start the peers and
#                     run a visitor through the app
#   ./expo.sh play    build the client and the peers, start the peers and open the app in
#                     a window (./expo.sh play VISIT runs a visit in the window)
# Extra: ./expo.sh build [preset]
#        ./expo.sh test-asan [platform]   sanitizer build's tests (all, or the platform layer's)
#        ./expo.sh fuzz [SECONDS]         each fuzz target for SECONDS (default 60), see fuzz/
set -euo pipefail
cd "$(dirname "$0")"

jobs=${EXPO_JOBS:-$(nproc)}

# build PRESET [TARGET...]: everything, or only the named targets and what they need.
build() {
  local preset=$1
  shift
  scripts/setup
  cmake --preset "$preset" >/dev/null
  local targets=()
  if (($# > 0)); then
    targets=(--target "$@")
  fi
  cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
}

# Runs every fuzz target for the given time from its seed corpus (fuzz/corpus/<name>/);
# new inputs go to build/fuzz/runs/corpus/<name>/, a failing input to build/fuzz/runs/.
fuzz() {
  local seconds=${1:-60}
  build fuzz
  local runs=build/fuzz/runs failed=0
  mkdir -p "$runs"
  for target in build/fuzz/fuzz/fuzz_*; do
    local name=${target##*/fuzz_}
    local log=$runs/$name.log
    mkdir -p "$runs/corpus/$name"
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$runs/$name-" "$runs/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
      echo "fuzz $name: $(awk '/stat::number_of_executed_units/ {print $2}' "$log") runs in ${seconds} s, no fault"
    else
      echo "fuzz $name: FAILED, the input is in $runs/ (log: $log)" >&2
      tail -n 40 "$log" >&2
      failed=1
    fi
  done
  return "$failed"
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
  fuzz) fuzz "$@" ;;
  demo)
    # Ninja prints [done/total] as it goes; an up-to-date build says "no work to do".
    echo "expo: building the client and the stand-in peers (release, $jobs jobs;" \
      "the first build takes a few minutes)" >&2
    build release expo expo-services
    exec scripts/demo "$@"
    ;;
  play)
    build release expo expo-services
    EXPO_DEMO_COMMAND=play exec scripts/demo "$@"
    ;;
  *)
    echo "usage: $0 {test|demo|play|build [preset]|test-asan [platform]|fuzz [SECONDS]}" >&2
    exit 2
    ;;
esac
