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
