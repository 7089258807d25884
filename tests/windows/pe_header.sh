#!/usr/bin/env bash
# pe_header.sh BITS FILE: writes a file that holds only the headers of a
# Windows DLL built for 32-bit (i386) or 64-bit (x86-64) programs: enough
# for anything that reads the machine field, nothing that loads.
set -euo pipefail
case $1 in
  32) machine=0x14C ;;
  64) machine=0x8664 ;;
  *) echo "pe_header.sh: 32 or 64, not $1" >&2; exit 2 ;;
esac
python3 - "$machine" "$2" <<'PY'
import struct, sys
header = bytearray(0x80)
header[0:2] = b"MZ"
struct.pack_into("<I", header, 0x3C, 0x40)
header[0x40:0x44] = b"PE\0\0"
struct.pack_into("<H", header, 0x44, int(sys.argv[1], 16))
open(sys.argv[2], "wb").write(bytes(header) + bytes(512))
PY
