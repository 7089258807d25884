#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (a Firebird server on
# loopback is started and stopped by the tests themselves); then the same
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer; then each
# fuzz target for 15 seconds. Each stage says how long it took.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=scripts/stage.sh
source scripts/stage.sh
stage "packages" env DK_WITH_FUZZING=1 bash scripts/install-deps.sh
stage "build" bash scripts/build.sh
stage "tests" ctest --test-dir build --output-on-failure -j"$(nproc)"
stage "sanitized build and tests" bash scripts/test-sanitized.sh
stage "fuzzing" bash scripts/fuzz.sh 15
