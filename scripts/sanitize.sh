# The hardening step of ./test: an AddressSanitizer + UndefinedBehaviorSanitizer
# build (clang, with the libFuzzer targets) in build-sanitize/, its test
# suite, a bounded run of each fuzzer, and a long random-play soak.
# Sourced by ./test after the normal suite.

SANITIZE_PACKAGES=(clang libclang-rt-14-dev)

run_sanitized() {
  install_packages "${SANITIZE_PACKAGES[@]}"
  local dir=build-sanitize
  configure_and_build sanitize "$dir"

  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0

  echo "== the suite, sanitized"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" -LE unsanitized)
  echo "== fuzzing, ${CORVALE_FUZZ_SECONDS:-60} s each"
  python3 scripts/fuzz.py "$dir" --seconds "${CORVALE_FUZZ_SECONDS:-60}"
  echo "== random play soak, sanitized"
  python3 tests/scenarios/random_play.py "$dir/corvale-trace" --seeds 101 102 --events 20000
  python3 tests/scenarios/random_play.py "$dir/corvale-trace" --seeds 103 104 --events 20000 --closes
}
