#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs them; any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DK_BUILD_DIR=$root/build-asan
export DK_CMAKE_ARGS="-DDK_SANITIZE=ON"
bash "$root/scripts/build.sh"
# intercept_tls_get_addr=0: the leak checker takes a dynamic TLS block of
# the embedded engine (a library loaded by name) for glibc 2.19's whenever
# its address happens to fall 16 bytes into a page, and its tracer then
# crashes at the exit of a program that attached a database, after every
# test passed. Where the block lands moves with any change of the heap's
# layout. The engine's own allocations are suppressed anyway (lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The log comparison with and without the prefilter runs the check some fifty
# times per locale; instrumented, that is most of this stage's time. Its code
# runs here through the other check tests and in the finding_condition fuzz
# target; the comparison itself is made by the plain build's run.
ctest --test-dir "$DK_BUILD_DIR" --output-on-failure -j"$(nproc)" -E '^Locales/PrefilterLog\.'
