#!/usr/bin/env bash
# The settings-only start's OK case, read back by outside readers: lnkinfo for the shortcuts it
# made and `wine reg query` for the association and the folder right-click entry, so that a fault
# in how they are written cannot hide behind the platform code that reads them in-process.
#   settings_outside_check.sh <test_system.exe>
set -euo pipefail
tests=$1
wine_run=$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh

if ! command -v lnkinfo >/dev/null; then
  echo "lnkinfo is missing (Debian package liblnk-utils)" >&2
  exit 1
fi

dir=$(mktemp -d)
remove_keys() {
  for key in .kty Tallowick_KTY 'Directory\shell\Tlwk.Add'; do
    "$wine_run" reg delete "HKCR\\$key" /f >/dev/null 2>&1 || true
  done
}
trap 'remove_keys; rm -rf "$dir"' EXIT
win() { printf 'Z:%s' "$1" | tr / '\\'; }  # Wine's Z: is the Unix root
mkdir "$dir/results"

# Output goes to files, not pipes: a Wine process started on the way may keep a pipe open.
if ! TLWK_LEAVE_RESULTS_IN="$(win "$dir/results")" "$wine_run" "$tests" \
  --gtest_filter=SettingsSystemTest.OkWritesTheKeysMakesTheShellEntriesAndEnds >"$dir/run.txt" 2>&1; then
  cat "$dir/run.txt"
  exit 1
fi
if [ ! -f "$dir/results/program.txt" ]; then
  cat "$dir/run.txt"
  echo "FAIL the OK case left no results"
  exit 1
fi
program=$(cat "$dir/results/program.txt")
folder=${program%\\*}

failed=0
expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failed=1
  else
    echo "ok   $1: $3"
  fi
}
# The value of HKCR\key (default when no name is given), as reg prints it in the code page; "<none>"
# when the key or value is not there.
value() {
  "$wine_run" reg query "HKCR\\$1" /ve >"$dir/reg.txt" 2>/dev/null || { echo "<none>"; return; }
  iconv -f CP932 -t UTF-8 "$dir/reg.txt" | tr -d '\r' | sed -n 's/^ *[^ ]* *REG_SZ *//p' | head -1
}
field() { lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p"; }

expect ".kty class" Tallowick_KTY "$(value .kty)"
expect "KTY open command" "\"$program\" \"%1\"" "$(value 'Tallowick_KTY\shell\open\command')"
expect "folder entry caption" "Tallowickへ追加" "$(value 'Directory\shell\Tlwk.Add')"
expect "folder entry command" "\"$program\" \"%1\"" "$(value 'Directory\shell\Tlwk.Add\command')"
for link in SendTo Desktop; do
  file="$dir/results/$link.lnk"
  if [ ! -f "$file" ]; then
    expect "$link shortcut" present missing
    continue
  fi
  expect "$link target" "$program" "$(field "$file" 'Local path')"
  expect "$link working folder" "$folder" "$(field "$file" 'Working directory')"
  expect "$link arguments" "" "$(field "$file" 'Command line arguments')"
done

exit $failed
