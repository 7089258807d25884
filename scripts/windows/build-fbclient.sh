#!/usr/bin/env bash
# Builds the Firebird 3 client library (fbclient.dll) for Windows with
# mingw-w64, from Debian's source packages of the Firebird version that the
# Linux build and its test server use, and of libtommath. Installs it into a
# cache folder outside the work tree; a second call finds it there and
# returns at once.
#
#   scripts/windows/build-fbclient.sh [x86_64|i686]     prints the prefix
#
# The prefix holds bin/fbclient.dll (the C and C++ run-time libraries linked
# in: it needs only Windows' own DLLs, but for the 32-bit one libgcc's and
# winpthread's, which lie beside it), bin/zlib1.dll from Debian's
# libz-mingw-w64 for wire compression, and lib/libfbclient.dll.a.
#
# Firebird's own build cannot cross-compile: it runs the tools it has just
# built, and builds the whole server. The client needs none of that, so
# scripts/windows/fbclient/CMakeLists.txt compiles only the client's sources.
# What the source package leaves to the build is made here on the host:
# the interface header (cloop, from the source), the parser's token numbers
# (btyacc, from the source) that the keyword list needs, and the two
# embedded-SQL files of the y-valve (the host's gpre of the same version).
#
# DK_WINDOWS_CACHE (default /var/cache/datumkontroll-windows) holds the
# prefixes. DK_BUILD_JOBS (default: the number of processors) limits the
# parallel compilers. Needs root for apt-get.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arch=${1:-x86_64}
# shellcheck source=arch.sh
source "$root/scripts/windows/arch.sh"
windows_arch "$arch" || exit 2

# The host's gpre preprocesses the y-valve's embedded SQL; its version is the
# version to build, the one the Linux tests' server has.
version=$(dpkg-query -W -f='${Version}' firebird3.0-utils 2>/dev/null || true)
if [[ -z $version ]]; then
  echo "build-fbclient.sh: firebird3.0-utils is not installed; run scripts/install-deps.sh first" >&2
  exit 2
fi
for tool in "$triple-g++-posix" cmake ninja isql-fb gpre; do
  command -v "$tool" >/dev/null ||
    { echo "build-fbclient.sh: $tool is missing; run scripts/windows/install-deps.sh first" >&2; exit 2; }
done
for file in /usr/include/unicode/utf8.h "/usr/$triple/include/zlib.h" "/usr/$triple/lib/zlib1.dll"; do
  [[ -f $file ]] ||
    { echo "build-fbclient.sh: $file is missing; run scripts/windows/install-deps.sh first" >&2; exit 2; }
done

cache=${DK_WINDOWS_CACHE:-/var/cache/datumkontroll-windows}
# The prefix's name carries a digest of how the client is built, so that a
# change builds a new client instead of reusing one made otherwise.
digest=$(cat "$root/scripts/windows/fbclient/"* "$root/cmake/mingw-w64.cmake" | sha256sum | cut -c1-8)
prefix=$cache/fbclient-$version-$arch-$digest
# shellcheck source=cache.sh
source "$root/scripts/windows/cache.sh"
reuse_or_lock "$prefix" "$cache/fbclient-$arch.lock"

started=$SECONDS
work=$cache/fbclient-work-$version-$arch
rm -rf "$work" "$prefix"
mkdir -p "$work/host" "$work/generated/gen"

echo "Firebird client $version for Windows ($arch): fetching the sources" >&2
# libtommath: the version Debian's own Firebird build links against.
fetch_sources "$cache" "$work" "firebird3.0=$version" libtommath
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'firebird3.0-*' | head -n 1)
tommath=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libtommath-*' | head -n 1)
[[ -n $src && -n $tommath ]] || { echo "build-fbclient.sh: a source package did not unpack" >&2; exit 1; }
patch -d "$src" -p1 -s <"$root/scripts/windows/fbclient/windows-no-kill.patch"

gen=$work/generated
echo "Firebird client $version for Windows ($arch): generating sources on the host" >&2
g++ -O1 -w -o "$work/host/cloop" "$src"/extern/cloop/src/cloop/*.cpp
"$work/host/cloop" "$src/src/include/firebird/FirebirdInterface.idl" c++ \
  "$gen/IdlFbInterfaces.h" IDL_FB_INTERFACES_H Firebird I

# The parser itself stays out (it is the engine's); its token numbers are
# what common/keywords.cpp needs. The same steps as Firebird's makefile.
btyacc_src=()
for name in closure error lalr lr0 main mkpar output mstring reader readskel skeleton symtab verbose warshall; do
  btyacc_src+=("$src/extern/btyacc/$name.c")
done
gcc -O1 -w -o "$work/host/btyacc" "${btyacc_src[@]}"
(
  cd "$work/host"
  sed -n '/%type .*/p' <"$src/src/dsql/parse.y" >types.y
  sed 's/%type .*//' <"$src/src/dsql/parse.y" >y.y
  ./btyacc -l -d -S "$src/src/dsql/btyacc_fb.ske" y.y >btyacc.log 2>&1 ||
    { cat btyacc.log >&2; exit 1; }
  mv y_tab.h "$gen/gen/parse.h"
)

# gpre reads the system tables' layout from a database, any new one; Firebird
# calls it yachts.lnk. The host's embedded engine makes it, with lock and
# temporary files of its own.
mkdir -p "$work/host/epp/lock"
(
  cd "$work/host/epp"
  export FIREBIRD_LOCK=$work/host/epp/lock FIREBIRD_TMP=$work/host/epp ISC_USER=SYSDBA
  unset ISC_PASSWORD
  isql-fb -q -bail <<<"CREATE DATABASE '$work/host/epp/yachts.lnk';" >&2
  for name in array blob; do
    gpre -m -z -n "$src/src/yvalve/$name.epp" "$gen/$name.cpp" >gpre-$name.log 2>&1 ||
      { cat gpre-$name.log >&2; exit 1; }
  done
)

# The source tree has a configuration header for MSVC only; MinGW takes it
# with the processor tests that GCC understands.
sed -e '/^#pragma warning/d' \
  -e 's/defined(_M_IX86)/defined(__i386__)/' -e 's/defined(_M_AMD64)/defined(__x86_64__)/' \
  "$src/src/include/gen/autoconfig_msvc.h" >"$gen/gen/autoconfig.h"
# The 32-bit floating-point guard calls __control87_2, which MinGW's float.h
# does not declare (scripts/windows/fbclient/control87_2.c defines it).
cat >>"$gen/gen/autoconfig.h" <<'HEADER'
#if defined(__i386__)
#ifdef __cplusplus
extern "C"
#endif
int __cdecl __control87_2(unsigned int, unsigned int, unsigned int *, unsigned int *);
#endif
HEADER
# Windows file systems ignore case and the sources name some Windows headers
# as MSVC's SDK spells them; MinGW's are all lower case.
for header in Windows WinSock2 Winsock2 Ws2tcpip Wspiapi Security; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$header")
  printf '#include <%s.h>\n' "$lower" >"$gen/$header.h"
done
# ICU's headers (Firebird loads ICU itself at run time, when a character set
# needs it) are the host's: they are the same for every platform. A copy, so
# that no other host header can be found.
mkdir -p "$gen/icu"
cp -r /usr/include/unicode "$gen/icu/"

echo "Firebird client $version for Windows ($arch): building" >&2
cmake -S "$root/scripts/windows/fbclient" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DDK_WINDOWS_ARCH="$arch" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DFB_SOURCE="$src" -DTOMMATH_SOURCE="$tommath" -DFB_GENERATED="$gen" \
  >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j"${DK_BUILD_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 ||
  { grep -E -B2 -A6 'error|undefined' "$work/build.log" | head -n 60 >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  { tail -n 20 "$work/install.log" >&2; exit 1; }
cp "/usr/$triple/lib/zlib1.dll" "$prefix/bin/"
if [[ $arch == i686 ]]; then
  # The shared libgcc and what it needs (see fbclient/CMakeLists.txt).
  cp "$("$triple-g++-posix" -print-file-name=libgcc_s_dw2-1.dll)" "/usr/$triple/lib/libwinpthread-1.dll" "$prefix/bin/"
fi
if [[ $arch == i686 ]]; then
  # 32-bit stdcall functions are named _name@bytes in the objects, and the
  # DLL exports them undecorated (Firebird's export list). A program that
  # links the client directly refers to the decorated names, so the import
  # library must carry those, each bound to its undecorated export
  # (dlltool -k); the functions with C calling convention keep their names.
  "$triple-nm" -g --defined-only $(find "$work/build" -name '*.obj') 2>/dev/null |
    awk '$2 == "T" { print $3 }' | sort -u >"$work/symbols"
  {
    echo "LIBRARY fbclient.dll"
    echo "EXPORTS"
    sed -e 's/;.*//' "$src/builds/win32/defs/firebird.def" |
      awk 'NF && $1 != "EXPORTS" && $1 !~ /=/ { print $1 }' |
      while read -r name; do
        decorated=$(grep -m 1 -E "^_${name}@[0-9]+\$" "$work/symbols" || true)
        if [[ -n $decorated ]]; then echo "${decorated#_}"; else echo "$name"; fi
      done
  } >"$work/import.def"
  "$triple-dlltool" -k -d "$work/import.def" -D fbclient.dll -l "$prefix/lib/libfbclient.dll.a"
fi
rm -rf "$work"
echo "$version $arch $((SECONDS - started)) s" >"$prefix/.complete"
echo "Firebird client $version for Windows ($arch): built in $((SECONDS - started)) s" >&2
echo "$prefix"
