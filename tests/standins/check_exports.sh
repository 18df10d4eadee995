#!/usr/bin/env bash
# Checks that every stand-in library exports exactly the undecorated functions its library's
# callers bind, and needs no MinGW runtime library beside it.
# Usage: check_exports.sh OBJDUMP BIN_FOLDER
set -uo pipefail
export LC_ALL=C  # objdump translates its headings
objdump=$1
bin=$2

enum="OpenArchive FindFirst FindNext CloseArchive"
# library file | prefix | functions after the prefix ("-" is the command function itself)
expected=(
  "UNLHA32.DLL|Unlha|- CheckArchive GetFileCount GetVersion GetSubVersion $enum"
  "UNZIP32.DLL|UnZip|- CheckArchive GetFileCount GetVersion $enum"
  "ZIP32J.DLL|Zip|- GetVersion"
  "ZIP32.DLL|Zip|"
  "CAB32.DLL|Cab|- CheckArchive GetFileCount GetVersion $enum"
  "UNGCA32.DLL|UnGCA|- CheckArchive GetFileCount GetVersion $enum"
  "UNRAR32.DLL|Unrar|- CheckArchive GetFileCount GetVersion $enum"
  "7-ZIP32.DLL|SevenZip|- CheckArchive GetFileCount GetVersion GetSubVersion $enum"
  "YZ1.DLL|Yz1|- CheckArchive GetFileCount GetVersion $enum"
  "UNARJ32J.DLL|Unarj|- CheckArchive GetFileCount GetVersion GetSubVersion"
  "UNARJ32.DLL|Unarj|$enum"
  "TAR32.DLL|Tar|- CheckArchive GetFileCount GetVersion $enum"
  "BGA32.DLL|Bga|- CheckArchive GetFileCount GetVersion $enum"
  "UNBEL32.DLL|Unbel|- CheckArchive GetFileCount GetVersion OpenArchive FindFirst CloseArchive"
  "UNIMP32.DLL|UnImp|- CheckArchive GetFileCount GetVersion GetSubVersion $enum GetOriginalSize"
  "KTY32.DLL|Kty|- CheckArchive GetFileCount GetSubVersion $enum"
  "UNACE32.DLL|Unace|- CheckArchive GetFileCount GetVersion GetSubVersion $enum"
  "PAQAR32.DLL|Paqar|- CheckArchive GetFileCount GetVersion GetSubVersion"
  "UNHKI32.DLL|UnHki|- CheckArchive GetFileCount GetVersion GetSubVersion $enum GetArcOriginalSize"
  "UnACEv2.dll||ACEExtract"
)

failed=0
passed=0
for row in "${expected[@]}"; do
  IFS='|' read -r file prefix functions <<<"$row"
  want=$(for f in $functions; do [ "$f" = "-" ] && echo "$prefix" || echo "$prefix$f"; done | sort)
  if [ ! -f "$bin/$file" ]; then
    echo "FAIL $file: missing"
    failed=$((failed + 1))
    continue
  fi
  dump=$("$objdump" -p "$bin/$file")
  have=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  if [ "$have" != "$want" ]; then
    echo "FAIL $file exports:"
    diff <(echo "$want") <(echo "$have") | sed 's/^/    /'
    failed=$((failed + 1))
  elif [ "$imports" != "kernel32.dll msvcrt.dll " ]; then
    echo "FAIL $file imports: $imports"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
