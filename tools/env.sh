# Shared by test.sh, run.sh and wine-run.sh: the toolchain check and the private Wine environment.
# Source it; it defines functions and variables and runs nothing on its own.

TLWK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TLWK_BUILD=${TLWK_BUILD:-$TLWK_ROOT/build}

tlwk_packages=(wine wine32 g++-mingw-w64-i686-posix cmake make googletest xvfb xauth locales liblnk-utils python3
  libz-mingw-w64-dev zip 7zip tar gzip jlha-utils lhasa)

# Installs whatever the build and the tests need that this machine lacks.
tlwk_install_missing() {
  local missing=()
  local pkg
  # shellcheck disable=SC2206
  local wanted=("${tlwk_packages[@]}" ${TLWK_EXTRA_PACKAGES:-})
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && { tlwk_japanese_locale; return 0; }
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  tlwk_japanese_locale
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

# The private, repeatable Wine environment: a prefix inside the build folder and a temporary home.
tlwk_wine_env() {
  export WINEPREFIX=${WINEPREFIX:-$TLWK_BUILD/wineprefix}
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
  { export LC_ALL=ja_JP.UTF-8; } 2>/dev/null  # Wine takes code page 932 from it; no locale needed
  if [ -z "${TLWK_HOME:-}" ]; then
    TLWK_HOME=$TLWK_BUILD/home
    mkdir -p "$TLWK_HOME"
  fi
  export TLWK_HOME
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

tlwk_configure_and_build() {
  cmake -S "$TLWK_ROOT" -B "$TLWK_BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$TLWK_ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
  cmake --build "$TLWK_BUILD" -j "$(nproc)"
}
