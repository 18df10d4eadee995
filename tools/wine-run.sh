#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's private environment (CTest's emulator).
set -euo pipefail
source "$(dirname "$0")/env.sh"
tlwk_wine_env
exec wine "$@"
