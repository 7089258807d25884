#!/usr/bin/env bash
# Makes 32-bit Linux programs (Debian's wine32 loader among them) run on a
# kernel that refuses to execute them: registers the user-mode emulator
# qemu-i386-static for i386 ELF programs through binfmt_misc. Does nothing
# where they already run, and says what it did otherwise.
#
# The emulator comes from the release's backports suite: the release's own
# (7.2) ignores MAP_FIXED_NOREPLACE, and Wine's 32-bit start-up then probes
# the whole address space in small steps, close to a minute for each process.
# The suite is added from the address the machine's own sources use.
#
# Registered with the F flag, the kernel opens the emulator once, at
# registration, so it also serves programs in other mount namespaces.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
probe=/usr/lib/wine/wine

runs() { "$probe" --version >/dev/null 2>&1; }
[[ -x $probe ]] || { echo "enable-i386.sh: $probe is missing (Debian's wine32)" >&2; exit 2; }
runs && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
emulator=/usr/bin/qemu-i386-static
wanted_major=10
installed_major() {
  dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null | sed -n 's/^[0-9]*:\{0,1\}\([0-9]*\)\..*/\1/p' || true
}
major=$(installed_major)
if [[ -z $major || $major -lt $wanted_major || ! -x $emulator ]]; then
  # shellcheck source=../apt_sources.sh
  source "$root/scripts/apt_sources.sh"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  uri=$(debian_archive_uri)
  [[ -n $uri ]] || { echo "enable-i386.sh: the machine's apt configuration names no Debian archive" >&2; exit 2; }
  list=/etc/apt/sources.list.d/$codename-backports.list
  if ! grep -rqs "$codename-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "enable-i386.sh: adding $codename-backports from the machine's archive ($list)" >&2
    echo "deb $uri $codename-backports main" | "${sudo[@]}" tee "$list" >/dev/null
  fi
  echo "enable-i386.sh: installing qemu-user-static from $codename-backports" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q >&2
  "${sudo[@]}" apt-get install -y -q --no-install-recommends -t "$codename-backports" qemu-user-static >&2
fi

binfmt=/proc/sys/fs/binfmt_misc
if [[ ! -e $binfmt/register ]]; then
  echo "enable-i386.sh: mounting binfmt_misc on $binfmt" >&2
  "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
fi
# The package may have registered a wrapper of its own without the F flag,
# or an older emulator: the registration is made anew.
for entry in "$binfmt"/qemu-i386 "$binfmt"/qemu-i386-dk; do
  [[ -e $entry ]] && echo -1 | "${sudo[@]}" tee "$entry" >/dev/null
done
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo "enable-i386.sh: registering $emulator for i386 programs (binfmt_misc, flag F)" >&2
printf ':qemu-i386-dk:M::%s:%s:%s:F' "$magic" "$mask" "$emulator" | "${sudo[@]}" tee "$binfmt/register" >/dev/null
if ! runs; then
  echo "enable-i386.sh: 32-bit programs still do not run after registering $emulator" >&2
  exit 1
fi
echo "enable-i386.sh: 32-bit programs run through $("$emulator" --version | head -n 1)" >&2
