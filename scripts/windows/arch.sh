# Sourced by the Windows scripts: what differs between the 64-bit build
# (x86_64) and the 32-bit one (i686).
#
# windows_arch ARCH sets
#   bits    64 or 32, as the build folder, zip and installer are named
#   triple  the mingw-w64 target, as its compilers and sysroot are named
#   wine    Wine's loader for programs of that width: wine64 for 64-bit ones,
#           wine (Debian's wine32, i386) for 32-bit ones
windows_arch() {
  case $1 in
    x86_64) bits=64 wine=/usr/lib/wine/wine64 ;;
    i686) bits=32 wine=/usr/lib/wine/wine ;;
    *)
      echo "unknown architecture $1 (x86_64 or i686)" >&2
      return 2
      ;;
  esac
  triple=$1-w64-mingw32
}

# arch_of_name NAME: the architecture that a zip's, installer's or program
# folder's name (…-win64…, …-win32…) was built for.
arch_of_name() {
  case $(basename "$1") in
    *-win32*) echo i686 ;;
    *) echo x86_64 ;;
  esac
}

# runs_32bit_programs: whether Wine can run 32-bit Windows programs here. That
# takes Debian's wine32 (i386) and a kernel that executes 32-bit code, which
# some virtual machines' kernels refuse ("Exec format error").
runs_32bit_programs() {
  [[ -x /usr/lib/wine/wine ]] && /usr/lib/wine/wine --version >/dev/null 2>&1
}
