#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (a Firebird server on
# loopback is started and stopped by the tests themselves); then the same
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/test-sanitized.sh
