# Sourced by the Windows test scripts: the Wine set-up they run programs in.
#
# wine_settings PREFIX HOME: exports Wine's settings for a 64-bit prefix in
# PREFIX (with 32-bit programs too when wine32 is installed). Wine writes
# menus, icons and caches below the home folder: a scratch one, new with the
# prefix, keeps the caller's clean and every run alike. No .NET or browser
# engine to offer to download (there is no network), and no menu entries for
# an installer's shortcut in the caller's own desktop.
wine_settings() {
  export WINEPREFIX=$1 HOME=$2 WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
}

# make_prefix: a new prefix and home folder where wine_settings put them,
# ready once its server has ended.
make_prefix() {
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME"
  # Without the caller's WINEPATH: Wine's own 64-bit processes must not meet
  # the 32-bit build's libraries (its zlib1.dll among them) on their path.
  env -u WINEPATH /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
}

# use_or_make_prefix SCRATCH: the caller's WINEPREFIX when it exists (own_prefix=0),
# else a new one below SCRATCH (own_prefix=1: the caller ends its server).
use_or_make_prefix() {
  own_prefix=0
  if [[ -z ${WINEPREFIX:-} || ! -d ${WINEPREFIX:-} ]]; then
    own_prefix=1
    wine_settings "$1/wine" "$1/home"
    make_prefix
  fi
}

# make_prefix_without_32bit LOADER_DIR: as make_prefix, a prefix as a
# machine without Debian's wine32 makes it, whether or not this one has it:
# no 32-bit Windows in it (no SysWOW64\kernel32.dll) and the registry's
# 32-bit view without the system's settings (ProgramFilesDir among them).
# wineboot runs from a copy of Wine's 64-bit loader in LOADER_DIR, with
# Wine's libraries and data beside it as Debian lays them out, and Wine
# looks for its 32-bit loader beside the 64-bit one: there is none there.
# Programs then run in the prefix with the usual loader, 64-bit ones only.
make_prefix_without_32bit() {
  local loader=$1
  rm -rf "$loader" "$WINEPREFIX" "$HOME"
  mkdir -p "$loader/lib/wine" "$loader/share" "$HOME"
  cp /usr/lib/wine/wine64 "$loader/lib/wine/"
  ln -s /usr/lib/wine/wineserver64 "$loader/lib/wine/wineserver"
  ln -s /usr/lib/x86_64-linux-gnu "$loader/lib/x86_64-linux-gnu"
  ln -s /usr/share/wine "$loader/share/wine"
  env -u WINEPATH "$loader/lib/wine/wine64" wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  if [[ -e $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]; then
    echo "make_prefix_without_32bit: the prefix got 32-bit Windows all the same" >&2
    return 1
  fi
}

# prefix_has_32bit: whether the prefix of WINEPREFIX runs 32-bit programs'
# Windows (its SysWOW64 holds kernel32.dll).
prefix_has_32bit() { [[ -e $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]; }
