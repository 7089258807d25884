#!/usr/bin/env bash
# The documentation against the tree it describes:
# - the README's layout table has one row for every top folder, and none
#   for a folder that is not there;
# - docs/settings.md names every DK_* setting that the tree reads from the
#   environment or takes as a CMake cache setting, and no setting that the
#   tree never mentions.
# Each difference is one line; the status is 1 where there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
status=0
differ() {
  echo "docs_check: $*" >&2
  status=1
}

# --- the layout table --------------------------------------------------------
folders=$(git ls-files | sed -n 's|^\([^/]*\)/.*|\1|p' | LC_ALL=C sort -u)
rows=$(sed -n '/^## Layout$/,/^## /s/^| `\([^`/]*\)\/` |.*/\1/p' README.md | LC_ALL=C sort)
[[ -n $rows ]] || differ "README.md: no layout table under '## Layout'"
while read -r folder; do
  [[ -z $folder ]] || differ "README.md: the layout table has no row for $folder/"
done < <(LC_ALL=C comm -23 <(echo "$folders") <(echo "$rows"))
while read -r row; do
  [[ -z $row ]] || differ "README.md: the layout table has a row for $row/, which the tree does not have"
done < <(LC_ALL=C comm -13 <(echo "$folders") <(echo "$rows"))

# --- the settings ------------------------------------------------------------
# What the tree reads: a script's variable with a default, a CMake cache
# entry or option, CMake's view of the environment, a definition that a
# script passes to CMake, and the environment as C and C++ code reads it.
# This file's own patterns are no settings.
not_docs=(-- ':!docs' ':!*.md' ':!tests/style/docs_check.sh')
read_in_tree=$(
  {
    git grep -ohE '\$\{DK_[A-Z0-9_]+:?[-=]' "${not_docs[@]}" || true
    git grep -ohE '(option|set)\(DK_[A-Z0-9_]+ [^)]*CACHE' -- '*CMakeLists.txt' '*.cmake' || true
    git grep -ohE 'option\(DK_[A-Z0-9_]+' -- '*CMakeLists.txt' '*.cmake' || true
    git grep -ohE '\$ENV\{DK_[A-Z0-9_]+\}' "${not_docs[@]}" || true
    git grep -ohE '\-DDK_[A-Z0-9_]+=' -- '*.sh' .ci/run ':!tests/style/docs_check.sh' || true
    git grep -ohE '(qEnvironmentVariable[A-Za-z]*|qgetenv|getenv|GetEnvironmentVariableW)\(L?"DK_[A-Z0-9_]+"' \
      -- '*.cpp' '*.h' '*.c' || true
  } | grep -oE 'DK_[A-Z0-9_]+' | LC_ALL=C sort -u
)
documented=$(grep -oE 'DK_[A-Z0-9_]+' docs/settings.md | LC_ALL=C sort -u)
while read -r name; do
  [[ -z $name ]] || differ "docs/settings.md does not name $name, which the tree reads"
done < <(LC_ALL=C comm -23 <(echo "$read_in_tree") <(echo "$documented"))
while read -r name; do
  [[ -z $name ]] && continue
  git grep -qw "$name" "${not_docs[@]}" || differ "docs/settings.md names $name, which the tree never mentions"
done <<<"$documented"

((status == 0)) && echo "the layout table's $(wc -l <<<"$rows") folders and $(wc -l <<<"$read_in_tree") settings match the tree"
exit "$status"
