#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (a Firebird server on
# loopback is started and stopped by the tests themselves).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
