#!/usr/bin/env bash
# Builds the program and starts Tallowick.exe under Wine with the given arguments.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# A Japanese font besides, so that the windows read as they should on a Linux display.
TLWK_EXTRA_PACKAGES="fonts-ipafont-gothic" tlwk_install_missing
tlwk_configure_and_build
tlwk_wine_env
tlwk_start_xvfb
tlwk_wine_boot
exec wine "$TLWK_BUILD/bin/Tallowick.exe" "$@"
