#!/usr/bin/env bash
# Builds the program and starts Tallowick.exe under Wine with the given arguments, the stand-in
# archiver libraries beside it (they read real ZIP, TAR, GZ, TGZ and LZH archives). The i686 build
# where this machine runs 32-bit programs, the x86_64 build under 64-bit Wine otherwise, or as
# TLWK_ARCH says:
#   tools/run.sh /DDMODE some.zip some.lzh
# Arguments that name an existing file or folder are passed as Windows paths.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# A Japanese font besides, so that the windows read as they should on a Linux display.
TLWK_EXTRA_PACKAGES="fonts-ipafont-gothic" tlwk_install_missing
tlwk_choose_arch
tlwk_configure_and_build "$TLWK_ARCH"
# Not the tests' prefix: they have Wine place its windows itself, with no frame from the desktop.
tlwk_wine_env "$TLWK_ARCH" wineprefix-run
tlwk_start_xvfb
tlwk_wine_boot
arguments=()
for argument in "$@"; do
  if [ -e "$argument" ]; then
    arguments+=("$(winepath -w "$(realpath "$argument")")")
  else
    arguments+=("$argument")
  fi
done
exec wine "$TLWK_BUILD/bin/Tallowick.exe" "${arguments[@]}"
