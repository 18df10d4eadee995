#!/usr/bin/env bash
# Builds what the program needs and starts Tallowick.exe under Wine with the given arguments, from a
# program folder of its own, build/<arch>/run: the program, Corvane and the stand-in libraries that
# read real archives (ZIP, TAR and GZ, LZH). Its settings file and log are written there too. The
# i686 build where this machine runs 32-bit programs, the x86_64 build under 64-bit Wine otherwise,
# or as TLWK_ARCH says:
#   tools/run.sh /DDMODE some.zip some.lzh
# Arguments that name an existing file or folder are passed as Windows paths.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# The windows ask for fonts that Wine does not have ("MS Shell Dlg" for the controls, menus and
# message boxes, "MS Shell Dlg 2" for the shell's dialogs, "MS UI Gothic" for the input box), and it
# falls back on the first Japanese font it knows, IPAGothic, whose underscore lies below the line and
# is cut off: "two_top.zip" reads "two top.zip". IPAPGothic draws it. Set once in the prefix; the
# registry file is read, not asked, as each question to Wine costs a start of it.
ui_font_substitutes() {
  local values=('"MS Shell Dlg"="IPAPGothic"' '"MS Shell Dlg 2"="IPAPGothic"' '"MS UI Gothic"="IPAPGothic"')
  [ "$(grep -cxF "${values[@]/#/-e}" "$WINEPREFIX/system.reg")" = ${#values[@]} ] && return 0
  local file=$TLWK_BUILD/font-substitutes.reg
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    printf '%s\r\n' "${values[@]}"
  } >"$file"
  wine reg import "$(winepath -w "$file")" >/dev/null 2>&1 </dev/null
}

# A Japanese font besides, so that the windows read as they should on a Linux display.
TLWK_EXTRA_PACKAGES="fonts-ipafont-gothic" tlwk_install_missing
tlwk_choose_arch
TLWK_BUILD=$(tlwk_build_dir "$TLWK_ARCH")
# The configure step only where the build does not know the target yet (not configured, or from before
# the target was there); otherwise the build runs it itself when a CMakeLists.txt changes.
grep -qs '^run_folder:' "$TLWK_BUILD/Makefile" || tlwk_configure "$TLWK_ARCH"
# The program folder and what it holds, nothing of the tests. Even with nothing to do, make takes about
# a second to walk those targets, so it is not asked while no file of the sources is newer than its
# last success (the stamp is taken before the build: an edit made during it counts).
stamp=$TLWK_BUILD/run_folder.stamp
if [ ! -f "$stamp" ] || [ ! -f "$TLWK_BUILD/run/Tallowick.exe" ] ||
  [ -n "$(find "$TLWK_ROOT" -path "$TLWK_ROOT/build*" -prune -o -path "$TLWK_BUILD_ROOT" -prune -o -name .git -prune \
    -o -newer "$stamp" -print -quit)" ]; then
  touch "$stamp.new"
  tlwk_build run_folder
  mv -f "$stamp.new" "$stamp"
fi
# Not the tests' prefix: they have Wine place its windows itself, with no frame from the desktop.
tlwk_wine_env "$TLWK_ARCH" wineprefix-run
tlwk_start_xvfb
if [ -n "${TLWK_XVFB_PID:-}" ]; then
  echo "No X display answers: the program's windows are on a hidden X server ($DISPLAY) that ends with it; to see them, run this where DISPLAY names your display." >&2
  # Once Wine's own processes have ended with the server: cut off, they would report the lost display.
  trap 'wineserver -w 2>/dev/null; kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
fi
tlwk_wine_boot
ui_font_substitutes
# The arguments that name something are put in Windows form all at once: each winepath is a start of
# Wine.
arguments=("$@")
places=()
paths=()
for i in "${!arguments[@]}"; do
  if [ -e "${arguments[i]}" ]; then
    places+=("$i")
    paths+=("$(realpath "${arguments[i]}")")
  fi
done
if [ ${#paths[@]} -gt 0 ]; then
  mapfile -d '' -t converted < <(winepath -0 -w "${paths[@]}")
  [ ${#converted[@]} = ${#paths[@]} ] || { echo "winepath did not convert ${paths[*]}" >&2; exit 1; }
  for i in "${!places[@]}"; do
    arguments[places[i]]=${converted[i]}
  done
fi
wine "$TLWK_BUILD/run/Tallowick.exe" "${arguments[@]}"
