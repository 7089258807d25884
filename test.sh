#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (a Firebird server on
# loopback is started and stopped by the tests themselves); then the same
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer; then each
# fuzz target for 15 seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
DK_WITH_FUZZING=1 bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/test-sanitized.sh
bash scripts/fuzz.sh 15
