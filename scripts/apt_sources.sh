# Sourced by the scripts that need Debian's archive beyond the machine's own
# apt set-up (source packages, the backports suite). The archive's address is
# never written here: it is the one the machine's apt already uses, which may
# be a mirror or a proxy.
#
# debian_sources: one line "URI SUITE COMPONENT..." for each binary entry of
# the machine's apt configuration (one-line .list files and deb822 .sources
# files) whose suite belongs to this release (bookworm, bookworm-updates,
# bookworm-security, ...). Entries of other vendors' repositories have suites
# of their own and are left out.
debian_sources() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || { echo "debian_sources: no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
  local files=()
  [[ -f /etc/apt/sources.list ]] && files+=(/etc/apt/sources.list)
  local f
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && files+=("$f")
  done
  [[ ${#files[@]} -gt 0 ]] || return 0
  awk -v release="$codename" '
    function flush(   n, u, s, uris, suites, i, j) {
      if (types ~ /(^| )deb( |$)/ && enabled != "no") {
        n = split(uri_field, uris, " ")
        split(suite_field, suites, " ")
        for (i = 1; i <= n; i++)
          for (j in suites)
            if (suites[j] == release || index(suites[j], release "-") == 1)
              print uris[i], suites[j], comp_field
      }
      types = uri_field = suite_field = comp_field = enabled = ""
    }
    FNR == 1 { flush(); deb822 = FILENAME ~ /\.sources$/ }
    /^[ \t]*#/ { next }
    !deb822 {
      line = $0
      sub(/\[[^]]*\]/, "", line)
      n = split(line, w, /[ \t]+/)
      if (w[1] == "deb" && n >= 3 && (w[3] == release || index(w[3], release "-") == 1)) {
        comps = ""
        for (i = 4; i <= n; i++) comps = comps (comps == "" ? "" : " ") w[i]
        print w[2], w[3], comps
      }
      next
    }
    /^[ \t]*$/ { flush(); next }
    {
      key = tolower($1); sub(/:$/, "", key)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (key == "types") types = value
      else if (key == "uris") uri_field = value
      else if (key == "suites") suite_field = value
      else if (key == "components") comp_field = value
      else if (key == "enabled") enabled = tolower(value)
    }
    END { flush() }
  ' "${files[@]}" | awk '!seen[$0]++'
}

# debian_archive_uri: the address of the release's main suite (not the
# security archive), for suites the machine does not list, such as backports.
debian_archive_uri() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  debian_sources | awk -v release="$codename" '$2 == release { print $1; exit }'
}
