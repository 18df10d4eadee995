#!/usr/bin/env bash
# The shell integration against Wine's own registry and shell-link object, read back by outside
# readers: `wine reg query` for the classes root (the right-click caption decoded from code page
# 932) and lnkinfo for the shortcuts.
#   shell_integration_check.sh <shell_integration_tool.exe>
set -euo pipefail
tool=$1
wine_run=$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh

if ! command -v lnkinfo >/dev/null; then
  echo "lnkinfo is missing (Debian package liblnk-utils)" >&2
  exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
win() { printf 'Z:%s' "$1" | tr / '\\'; }  # Wine's Z: is the Unix root
mkdir -p "$dir/prog" "$dir/SendTo" "$dir/Desktop"
: >"$dir/prog/Renamed.exe"
program="$(win "$dir/prog")\\Renamed.exe"
folder="$(win "$dir/prog")\\"

failed=0
expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failed=1
  else
    echo "ok   $1: $3"
  fi
}
# Output goes to files, not pipes: a Wine process started on the way may keep a pipe open.
run() {
  "$wine_run" "$@" >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt"; return 1; }
}
# The value of HKCR\key (default when no name is given), as reg prints it in the code page; "<none>"
# when the key or value is not there. A failed query is asked again before it counts as a missing
# key: once, in a full parallel run, a query of a key that was there came back failed.
value() {
  local key=$1 name=${2:-} try
  local which=(/ve)
  [ -n "$name" ] && which=(/v "$name")
  for try in 1 2 3; do
    if "$wine_run" reg query "HKCR\\$key" "${which[@]}" >"$dir/reg.txt" 2>/dev/null; then
      iconv -f CP932 -t UTF-8 "$dir/reg.txt" | tr -d '\r' | sed -n 's/^ *[^ ]* *REG_SZ *//p' | head -1
      return
    fi
  done
  echo "<none>"
}
add() { "$wine_run" reg add "HKCR\\$1" /ve /d "$2" /f >/dev/null 2>&1; }

# Associations: another program's class, ours with an old command, a customised description, a box
# off over another program's extension, a stored -1, and the 7Z and YZ2A6 names.
# The prefix outlives a run: start from no keys of ours.
for code in ZIP CAB ARJ RAR 7Z YZ2A6 LZH; do
  ext=$(printf '%s' "$code" | tr 'A-Z' 'a-z')
  "$wine_run" reg delete "HKCR\\.$ext" /f >/dev/null 2>&1 || true
  "$wine_run" reg delete "HKCR\\Tallowick_$code" /f >/dev/null 2>&1 || true
done
add .zip Other.Zip
add .cab Tallowick_CAB
add 'Tallowick_CAB\shell\open\command' '"C:\Old\Tallowick.exe" "%1"'
add Tallowick_LZH 'My archives'
add .arj Someone.Arj
add .rar -1
run "$tool" associate 1 "$program" "$folder" LZH ZIP CAB RAR 7Z YZ2A6
easy="\"$program\" /DDMODE \"%1\""
expect ".zip taken" Tallowick_ZIP "$(value .zip)"
expect ".zip saved class" Other.Zip "$(value .zip TlwkBk)"
expect "CAB command rewritten" "$easy" "$(value 'Tallowick_CAB\shell\open\command')"
expect "CAB icon" "${folder}AcrFile1.ico,0" "$(value 'Tallowick_CAB\DefaultIcon')"
expect "LZH description kept" "My archives" "$(value Tallowick_LZH)"
expect ".arj untouched" Someone.Arj "$(value .arj)"
expect ".rar taken" Tallowick_RAR "$(value .rar)"
expect ".rar no saved class" "<none>" "$(value .rar TlwkBk)"
expect ".7z" Tallowick_7Z "$(value .7z)"
expect "7Z description" "7Z Files" "$(value Tallowick_7Z)"
expect ".yz2a6" Tallowick_YZ2A6 "$(value .yz2a6)"
expect "YZ2A6 command" "$easy" "$(value 'Tallowick_YZ2A6\shell\open\command')"
run "$tool" associate 0 "$program" "$folder" LZH
expect ".zip given back" Other.Zip "$(value .zip)"
expect ".7z given back" "" "$(value .7z)"
expect "ZIP command kept" "$easy" "$(value 'Tallowick_ZIP\shell\open\command')"
expect "LZH plain command" "\"$program\" \"%1\"" "$(value 'Tallowick_LZH\shell\open\command')"

# The folder right-click entry, through the program's own registry calls; whether it is there, as
# the settings window asks when its key is missing.
present() {
  local code=0
  "$wine_run" "$tool" rightclick-present >"$dir/out.txt" 2>&1 || code=$?
  case $code in 0) echo yes ;; 3) echo no ;; *) echo "failed $code" ;; esac
}
run "$tool" rightclick Delete "$program"
expect "no entry" no "$(present)"
run "$tool" rightclick Set "$program"
expect "caption" "Tallowickへ追加" "$(value 'Directory\shell\Tlwk.Add')"
expect "folder command" "\"$program\" \"%1\"" "$(value 'Directory\shell\Tlwk.Add\command')"
expect "entry present" yes "$(present)"
add 'Directory\shell\Tlwk.Add' 'Other menu'
expect "another caption is not ours" no "$(present)"
run "$tool" rightclick Delete "$program"
expect "entry removed" "<none>" "$(value 'Directory\shell\Tlwk.Add')"

# Shortcuts: all three, then none.
run "$tool" shortcuts "$(win "$dir/SendTo")" "$(win "$dir/Desktop")" "$program" "$folder" 1 1 1
field() { lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p"; }
for link in SendTo/Tallowick.lnk Desktop/Tallowick.lnk Desktop/TlwkEasyExtract.lnk; do
  if [ ! -f "$dir/$link" ]; then
    expect "$link" present missing
    continue
  fi
  expect "$link target" "$program" "$(field "$dir/$link" 'Local path')"
  expect "$link working folder" "$(win "$dir/prog")" "$(field "$dir/$link" 'Working directory')"
  args=""
  [ "$link" = Desktop/TlwkEasyExtract.lnk ] && args=/DDMODE
  expect "$link arguments" "$args" "$(field "$dir/$link" 'Command line arguments')"
done
run "$tool" shortcuts "$(win "$dir/SendTo")" "$(win "$dir/Desktop")" "$program" "$folder" 0 0 0
expect "shortcuts deleted" "" "$(ls -A "$dir/SendTo" "$dir/Desktop" | grep lnk || true)"

exit $failed
