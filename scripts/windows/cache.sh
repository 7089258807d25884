# Sourced by the scripts that build into the cache folder outside the work
# tree (build-qt.sh, build-fbclient.sh).
#
# reuse_or_lock PREFIX LOCK: when PREFIX holds a finished build, prints it and
# ends the calling script; otherwise waits until no other build of the same
# kind runs (LOCK names it), then looks again. A second call thus waits for the
# first and finds its result, instead of deleting the work folder under it.
reuse_or_lock() {
  local prefix=$1 lock=$2
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
  mkdir -p "$(dirname "$lock")"
  exec 9>"$lock"
  flock 9
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
}

# fetch_sources CACHE DEST PACKAGE[=VERSION]...: Debian's source packages,
# unpacked into DEST, through a sources list of their own under CACHE, made
# from the machine's apt set-up (which may have no deb-src lines), which
# stays as it is.
fetch_sources() {
  local cache=$1 dest=$2 package
  shift 2
  local apt_dir=$cache/apt-src
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  # The addresses are those of the machine's own binary entries.
  # shellcheck source=../apt_sources.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../apt_sources.sh"
  debian_sources | awk '{ print "deb-src", $0 }' >"$apt_dir/sources.list"
  [[ -s $apt_dir/sources.list ]] ||
    { echo "fetch_sources: the machine's apt configuration lists no Debian suite" >&2; return 1; }
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::Archives=$apt_dir/archives"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o APT::Sandbox::User=root
  )
  # Builds of other kinds (Qt, the client, either width) share the lists:
  # one at a time, or apt refuses the second its lock.
  (
    flock 8
    apt-get "${apt_options[@]}" update -q >&2
    for package in "$@"; do
      (cd "$dest" && apt-get "${apt_options[@]}" source -q --only-source "$package" >&2)
    done
  ) 8>"$apt_dir/fetch.lock"
}
