# shellcheck shell=bash
# Sourced by the Windows tests that tell a program's or a library's width
# from its file (dual_installer_test.sh, and through window_save.sh
# window_save_test.sh and installed_check_test.sh; pe_header.sh writes such
# headers). The caller sets nothing.

# machine FILE: the machine field of a Windows executable's header, in hex
# (8664 for x86-64, 14c for i386), or "none".
machine() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
offset = struct.unpack_from("<I", data, 0x3C)[0]
print("%x" % struct.unpack_from("<H", data, offset + 4)[0] if data[offset:offset + 4] == b"PE\0\0" else "none")
PY
}
