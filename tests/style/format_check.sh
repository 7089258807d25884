#!/usr/bin/env bash
# Every C and C++ file of the work tree as .clang-format lays it out; where
# one is not, clang-format says where (clang-format -i FILE puts it right).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
[[ ${#files[@]} -gt 0 ]] || { echo "format_check: no C or C++ files found" >&2; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files as .clang-format lays them out"
