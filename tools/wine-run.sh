#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's private environment (CTest's emulator):
#   tools/wine-run.sh [--arch i686|x86_64] program [arguments...]
# Without --arch, the build that TLWK_ARCH names (tools/test.sh sets it for each suite).
set -euo pipefail
source "$(dirname "$0")/env.sh"
arch=${TLWK_ARCH:-i686}
if [ "${1:-}" = --arch ]; then
  arch=$2
  shift 2
fi
tlwk_wine_env "$arch"
exec wine "$@"
