#!/usr/bin/env bash
# The build puts what it names into the run folder and takes away what it no longer names, with the
# presence cache that would still count it present; nothing of the program's or the user's goes:
# run_folder_check.sh CMAKE SCRIPT WORK_DIR.
set -euo pipefail
cmake=$1
script=$2
work=$3
rm -rf "$work"
mkdir -p "$work/built"
cd "$work"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# place FILE...: a build that names these files of built/.
place() {
  printf "$work/built/%s\n" "$@" >files
  "$cmake" -DRUN_DIR="$work/run" -DFILES="$work/files" -DPLACED="$work/placed" -P "$script"
}

echo one >built/A.DLL
echo two >built/B.DLL
place A.DLL B.DLL
[ "$(cat run/A.DLL)" = one ] && [ "$(cat run/B.DLL)" = two ] || fail "the files are not placed"

echo three >built/A.DLL
place A.DLL B.DLL
[ "$(cat run/A.DLL)" = three ] || fail "a rebuilt file is not placed again"

touch run/DllStatus.ini run/Tallowick.ini run/Log.txt run/REAL.DLL
place A.DLL B.DLL
[ -e run/DllStatus.ini ] || fail "the presence cache went, though no library did"

place A.DLL
[ ! -e run/B.DLL ] || fail "a library no longer named stays"
[ ! -e run/DllStatus.ini ] || fail "the presence cache stays after a library went"
for kept in A.DLL Tallowick.ini Log.txt REAL.DLL; do
  [ -e "run/$kept" ] || fail "$kept went"
done
echo "The run folder is kept as it should be."
