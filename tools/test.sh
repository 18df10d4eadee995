#!/usr/bin/env bash
# Configures, builds and runs every test under Wine and Xvfb, installing what is missing first.
# The i686 release build is built on every machine; the suite runs on the x86_64 build under 64-bit
# Wine everywhere, and on the i686 build too where this machine runs 32-bit programs (unless
# TLWK_ARCH=x86_64). Arguments go to CTest.
set -euo pipefail
source "$(dirname "$0")/env.sh"

tlwk_install_missing
tlwk_choose_arch
suites=(x86_64)
[ "$TLWK_ARCH" = i686 ] && suites=(i686 x86_64)

tlwk_configure_and_build i686
tlwk_configure_and_build x86_64

tlwk_start_xvfb
trap '[ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT

# run_suite ARCH [ctest arguments...]: every test program of ARCH's build, in its own Wine.
run_suite() {
  local arch=$1
  shift
  tlwk_wine_env "$arch"
  echo "Tests of the $arch build:"
  # A server left from an earlier run may still be ending; it must not serve this one.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  tlwk_wine_boot
  # Keep the server and Wine's own services up between test programs: each start is faster. They are
  # started here with no tie to CTest's output pipes, which CTest would otherwise wait on.
  wineserver -p 2>/dev/null || true  # already running is fine
  wineboot >/dev/null 2>&1 </dev/null
  # No window manager runs on the test display: a window Wine leaves to one waits two seconds for it
  # each time it hides (every message box the tests answer), so Wine places the windows itself. Only
  # in this prefix: tools/run.sh starts the program in one of its own.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  # The desktop process too, held up until the server ends (tests/support/wine_desktop.cpp says why).
  wine "$TLWK_BUILD/bin/wine_desktop.exe" hold >/dev/null 2>&1 </dev/null &
  wine "$TLWK_BUILD/bin/wine_desktop.exe" >/dev/null 2>&1 </dev/null || true

  cd "$TLWK_BUILD"
  local table="$TLWK_BUILD/bin/hostile_table.txt"
  rm -f "$table"
  local status=0
  ctest --output-on-failure -j "${TLWK_TEST_JOBS:-$(nproc)}" "$@" || status=$?
  # The hostile-input and fault suite's table, when it ran.
  if [ -f "$table" ]; then
    echo "Hostile-input and fault suite ($arch):"
    cat "$table"
  fi
  return $status
}

status=0
for arch in "${suites[@]}"; do
  # Each suite in a subshell: its Wine environment and server end with it.
  (run_suite "$arch" "$@") || status=1
done
exit $status
