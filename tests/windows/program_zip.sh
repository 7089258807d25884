# shellcheck shell=bash
# Sourced by the Windows tests (session_end_test.sh and suite_guest_test.sh)
# that take the program's zip, with the zip as its argument and root (the
# tree's root) set: zip (its full path), arch, bits and triple
# (scripts/windows/arch.sh), and slow, the factor for every wait: a 32-bit
# program runs through an emulator on some machines, where every wait is five
# times as long.
zip=$(realpath "$1")
# shellcheck source=../../scripts/windows/arch.sh
source "$root/scripts/windows/arch.sh"
arch=$(arch_of_name "$zip")
windows_arch "$arch"
slow=1
[[ $bits == 32 ]] && slow=5
