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
