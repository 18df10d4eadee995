# Shared by test.sh, run.sh, wine-run.sh and the benchmarks: the toolchain check, the choice of Wine
# and the private Wine environment. Source it; it defines functions and variables and runs nothing on
# its own.
#
# Two builds, each in its own folder under build/: i686, the release build, and x86_64, for machines
# whose kernel runs no 32-bit Linux program (there the 32-bit Wine loader cannot start).

TLWK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TLWK_BUILD_ROOT=${TLWK_BUILD_ROOT:-$TLWK_ROOT/build}

tlwk_packages=(wine wine32 wine64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix cmake make googletest
  xvfb xauth locales liblnk-utils python3 libz-mingw-w64-dev zip 7zip tar gzip jlha-utils lhasa)

# Installs whatever the build and the tests need that this machine lacks.
tlwk_install_missing() {
  local missing=()
  local pkg
  local -A installed=()
  # shellcheck disable=SC2206
  local wanted=("${tlwk_packages[@]}" ${TLWK_EXTRA_PACKAGES:-})
  # One question to dpkg for them all: one each takes seconds, and tools/run.sh asks at every start.
  while read -r pkg; do
    installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null | sed -n 's/ install ok installed$//p')
  for pkg in "${wanted[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && { tlwk_japanese_locale; return 0; }
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    tlwk_package_step $sudo dpkg --add-architecture i386
  fi
  tlwk_package_step $sudo apt-get update -qq
  tlwk_package_step $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  tlwk_japanese_locale
}

# tlwk_package_step COMMAND...: one step of the package manager. While another install holds the
# package manager's lock the step fails at once, so it is tried again every few seconds, saying so
# once, for up to TLWK_PACKAGE_LOCK_WAIT seconds (600 unless set); after that its failure stands.
# The step speaks English: the lock is told from other failures by apt's and dpkg's own words. What
# this says goes to standard error, as the callers send the step's output away.
tlwk_package_step() {
  local limit=${TLWK_PACKAGE_LOCK_WAIT:-600}
  local deadline=$((SECONDS + limit))
  local errors status busy waiting=0
  errors=$(mktemp)
  while :; do
    status=0
    LC_ALL=C LANGUAGE='' "$@" 2>"$errors" || status=$?
    busy=0
    [ $status -ne 0 ] && grep -qE 'Could not get lock|locked by another process' "$errors" && busy=1
    if [ $busy = 0 ] || [ $SECONDS -ge $deadline ]; then break; fi
    if [ $waiting = 0 ]; then
      echo "Waiting for the package manager (another install is running)…" >&2
      waiting=1
    fi
    sleep 5
  done
  cat "$errors" >&2
  rm -f "$errors"
  [ $busy = 0 ] || echo "The package manager stayed busy for $limit seconds; run this again once the other install has ended." >&2
  return $status
}

# Wine takes the ANSI code page from the locale, and file names with Japanese characters need the
# locale to exist on the Linux side too.
tlwk_japanese_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}

# True when this machine can start the 32-bit Wine loader (installed first by tlwk_install_missing).
tlwk_runs_32bit() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Decides once which build this machine runs, sets and exports TLWK_ARCH (i686 or x86_64) and says
# which in one line. TLWK_ARCH=x86_64 forces the 64-bit build on any machine.
tlwk_choose_arch() {
  case ${TLWK_ARCH:-} in
    x86_64)
      echo "Wine: 64-bit, the x86_64 build (TLWK_ARCH=x86_64)" ;;
    i686)
      if ! tlwk_runs_32bit; then
        echo "TLWK_ARCH=i686, but this machine cannot run the 32-bit Wine loader" >&2
        return 1
      fi
      echo "Wine: 32-bit, the i686 build (TLWK_ARCH=i686)" ;;
    "")
      if tlwk_runs_32bit; then
        TLWK_ARCH=i686
        echo "Wine: 32-bit, the i686 build"
      else
        TLWK_ARCH=x86_64
        echo "Wine: 64-bit, the x86_64 build (this machine runs no 32-bit program)"
      fi ;;
    *)
      echo "TLWK_ARCH must be i686 or x86_64, not '$TLWK_ARCH'" >&2
      return 1 ;;
  esac
  export TLWK_ARCH
}

# The build folder of an architecture.
tlwk_build_dir() {
  echo "$TLWK_BUILD_ROOT/$1"
}

# tlwk_configure ARCH: configures the build of ARCH. Sets TLWK_BUILD to its folder.
tlwk_configure() {
  TLWK_BUILD=$(tlwk_build_dir "$1")
  cmake -S "$TLWK_ROOT" -B "$TLWK_BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$TLWK_ROOT/cmake/mingw-$1.cmake" \
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
}

# tlwk_build [TARGET...]: builds the targets of the build in TLWK_BUILD (everything when none is
# named).
tlwk_build() {
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$TLWK_BUILD" -j "$(nproc)" "${targets[@]}"
}

# tlwk_configure_and_build ARCH [TARGET...]: configures the build of ARCH and builds the targets
# (everything when none is named). Sets TLWK_BUILD to its folder.
tlwk_configure_and_build() {
  tlwk_configure "$1"
  shift
  tlwk_build "$@"
}

# tlwk_wine_env [ARCH [PREFIX]]: the private, repeatable Wine environment of ARCH's build (TLWK_ARCH
# unless named): a prefix inside the build folder and a temporary home. Sets TLWK_BUILD to that folder.
# The prefix is wineprefix, the tests' and the benchmarks', unless PREFIX names another: tools/test.sh
# sets that one up for a display with no window manager, so tools/run.sh, whose windows a user's
# desktop manages, takes one of its own.
#
# Debian's wine wrapper and the helper scripts that call it (winepath, wineboot) take the 32-bit loader
# whenever wine32 is installed, so the 64-bit build gets its loader named explicitly, with a private
# wrapper first on PATH, and a 64-bit prefix.
tlwk_wine_env() {
  local arch=${1:-$TLWK_ARCH}
  TLWK_BUILD=$(tlwk_build_dir "$arch")
  export TLWK_ARCH=$arch
  export WINEPREFIX=$TLWK_BUILD/${2:-wineprefix}
  local wrappers=$TLWK_BUILD_ROOT/wine64-loader
  PATH=$(printf '%s' "$PATH" | tr ':' '\n' | grep -vxF "$wrappers" | paste -sd: -)
  if [ "$arch" = x86_64 ]; then
    export WINEARCH=win64
    export WINELOADER=/usr/lib/wine/wine64
    mkdir -p "$wrappers"
    local name
    for name in wine wine-stable; do
      # Made once and put in place whole: test programs start side by side and exec these.
      [ -x "$wrappers/$name" ] && continue
      printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$wrappers/$name.$$"
      chmod +x "$wrappers/$name.$$"
      mv -f "$wrappers/$name.$$" "$wrappers/$name"
    done
    PATH=$wrappers:$PATH
  else
    export WINEARCH=win32
    unset WINELOADER
  fi
  export PATH
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
  { export LC_ALL=ja_JP.UTF-8; } 2>/dev/null  # Wine takes code page 932 from it; no locale needed
  export TLWK_HOME=$TLWK_BUILD/home
  mkdir -p "$TLWK_HOME"
  export HOME=$TLWK_HOME
}

tlwk_wine_boot() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}

# Starts a private X server unless DISPLAY already names one that answers.
tlwk_start_xvfb() {
  if [ -n "${DISPLAY:-}" ]; then
    local d=${DISPLAY#*:}
    [ -S "/tmp/.X11-unix/X${d%%.*}" ] && return 0
  fi
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    TLWK_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    return 0
  done
  echo "No free X display found" >&2
  return 1
}
