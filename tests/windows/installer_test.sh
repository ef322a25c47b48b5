#!/usr/bin/env bash
# The Windows release checked under Wine, each install in a fresh Wine prefix:
#   - the zip: every DLL that atoll.exe and its DLLs import is in the zip or
#     is a system DLL; atoll.exe carries its icon group and version resource;
#   - a silent install for the current user: its files, the Start-menu
#     shortcut (target, working folder), every Add/Remove Programs value;
#     the installed game started from another folder: its window's icon,
#     menu, Down + Enter, status 0; a silent uninstall the way Add/Remove
#     Programs runs it removes everything it wrote and keeps a file of the
#     player's;
#   - a silent install for every user (/AllUsers, /Desktop): Program Files,
#     HKLM, the common Start menu and desktop, and its silent uninstall;
#   - an older version installed first, then this one over it: one entry,
#     no file of the old version left.
# Usage (on an X display):
#   tests/windows/installer_test.sh RELEASE-DIR VERSION WINDOWS-BUILD [TEST-E2E]
# RELEASE-DIR holds atoll-VERSION-win64.zip and -setup.exe; WINDOWS-BUILD is
# the Windows build folder (its icon and picture go into the older installer
# this test builds); TEST-E2E is the Linux build's
# end-to-end test program (build/tests/test_e2e by default), which plays the
# installed game. Ends with one result line and a non-zero status on any
# failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
release=$(cd "$1" && pwd) version=$2 build=$3
e2e=${4:-$root/build/tests/test_e2e}
zip=$release/atoll-$version-win64.zip
setup=$release/atoll-$version-win64-setup.exe
work=$(mktemp -d /tmp/atoll-installer.XXXXXX)
trap 'rm -rf "$work"' EXIT
key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Atoll'

failures=0
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: the command's status decides.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# same DESCRIPTION EXPECTED ACTUAL
same() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected [$2], got [$3]"; fi
}

# Runs a Windows program in the Wine prefix $1, with no library folder on
# Wine's path: only what the install holds.
wine_in() {
  local prefix=$1
  shift
  ATOLL_WINEPREFIX=$prefix "$root/scripts/wine-run" --deps=none "$@"
}
# The Unix path of a Windows path on C: in prefix $1.
unix_path() {
  local p=${2#[Cc]:\\}
  echo "$1/drive_c/${p//\\//}"
}
# A value under the uninstall key in a registry file Wine wrote (user.reg for
# HKCU, system.reg for HKLM): strings unescaped, dwords as decimal numbers,
# nothing when the key or value is missing.
reg_value() {
  local file=$1 name=$2
  [ -f "$file" ] || return 0
  # Through the environment: awk -v would read the backslashes as escapes.
  KEY="[$key]" NAME="\"$name\"" awk '
    index($0, ENVIRON["KEY"]) == 1 { inside = 1; next }
    inside && /^\[/ { inside = 0 }
    inside && index($0, ENVIRON["NAME"] "=") == 1 {
      print substr($0, length(ENVIRON["NAME"]) + 2)
      exit
    }
  ' "$file" | sed -E -e 's/^"(.*)"$/\1/' -e 's/\\\\/\\/g' -e 's/\\"/"/g' |
    while read -r v; do
      case "$v" in
        dword:*) echo $((16#${v#dword:})) ;;
        *) echo "$v" ;;
      esac
    done
}
entries() { # the number of Atoll uninstall keys in a registry file
  [ -f "$1" ] || {
    echo 0
    return
  }
  grep -c -F "[$key]" "$1" || true
}
files_under() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }

# --- The zip: imports and resources -------------------------------------
unzip -q "$zip" -d "$work/zip"
tree=$work/zip/atoll-$version-win64
files_under "$tree" >"$work/release-files"
expected_files() {
  (
    cat "$work/release-files"
    echo uninstall.exe
  ) | LC_ALL=C sort
}

# A prefix for the per-user install, made first: its system32 says which
# DLLs Windows itself provides.
user_prefix=$work/prefix-user
wine_in "$user_prefix" cmd /c exit 0 >/dev/null 2>&1 || true
# Windows matches DLL names without regard to case.
ls "$tree" "$user_prefix/drive_c/windows/system32" | tr 'A-Z' 'a-z' >"$work/known-dlls"
missing=""
for bin in "$tree"/*.exe "$tree"/*.dll; do
  while read -r dll; do
    grep -qxF "${dll,,}" "$work/known-dlls" || missing+=" $(basename "$bin"):$dll"
  done < <(x86_64-w64-mingw32-objdump -p "$bin" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
same "every imported DLL is in the zip or is a system DLL" "" "$missing"

resources=$(wrestool -l "$tree/atoll.exe")
check "atoll.exe has the icon group GLUT_ICON (freeglut's window icon)" \
  grep -q -- "--type=14 --name='GLUT_ICON'" <<<"$resources"
wrestool -x --type=14 --name=GLUT_ICON "$tree/atoll.exe" >"$work/atoll.ico"
sizes=$(icotool -l "$work/atoll.ico" | sed -E 's/.*--width=([0-9]+).*/\1/' | sort -n | tr '\n' ' ')
same "the icon group holds 16 to 256 pixels" "16 24 32 48 64 128 256 " "$sizes"
check "atoll.exe has a version resource" grep -q -- "--type=16" <<<"$resources"
wrestool -x --raw --type=16 "$tree/atoll.exe" >"$work/version.res"
strings -el "$work/version.res" >"$work/version.txt"
for s in ProductName Atoll FileDescription OriginalFilename atoll.exe \
  "$version.0" LegalCopyright; do
  check "version resource says $s" grep -qxF "$s" <(sed 's/^[[:space:]]*//' "$work/version.txt")
done
# VS_FIXEDFILEINFO: its signature, then the file version as two words.
fixed=$(python3 - "$work/version.res" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(struct.pack("<I", 0xFEEF04BD))
ms, ls = struct.unpack_from("<II", data, at + 8)
print("%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
EOF
)
same "the fixed file version" "$version.0" "$fixed"
# The manifest Windows reads at start-up: well-formed (a broken one stops the
# program from starting at all), no elevation, long paths allowed.
wrestool -x --raw --type=24 --name=1 "$tree/atoll.exe" >"$work/manifest.xml"
manifest=$(python3 - "$work/manifest.xml" <<'EOF'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
level = root.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
long = root.find(".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware")
print(level.get("level") if level is not None else "-", long.text if long is not None else "-")
EOF
)
same "the manifest: run as the user, long paths allowed" "asInvoker true" "$manifest"

# --- Per user ------------------------------------------------------------
user=$(basename "$(ls -d "$user_prefix"/drive_c/users/* | grep -v /Public)")
inst_win="C:\\users\\$user\\AppData\\Local\\Programs\\Atoll"
inst=$(unix_path "$user_prefix" "$inst_win")
start=$SECONDS
status=0
wine_in "$user_prefix" "$setup" /S || status=$?
same "per-user silent install: status" 0 "$status"
echo "     (took $((SECONDS - start)) s)"
same "per-user install: the release's files and the uninstaller" \
  "$(expected_files)" "$(files_under "$inst")"
check "per-user install: atoll.exe is the zip's" cmp -s "$tree/atoll.exe" "$inst/atoll.exe"

user_reg=$user_prefix/user.reg system_reg=$user_prefix/system.reg
same "per-user: one entry in HKCU" 1 "$(entries "$user_reg")"
same "per-user: no entry in HKLM" 0 "$(entries "$system_reg")"
same "DisplayName" "Atoll" "$(reg_value "$user_reg" DisplayName)"
same "DisplayVersion" "$version" "$(reg_value "$user_reg" DisplayVersion)"
same "Publisher" "The Atoll developers" "$(reg_value "$user_reg" Publisher)"
same "DisplayIcon" "$inst_win\\atoll.exe,0" "$(reg_value "$user_reg" DisplayIcon)"
same "InstallLocation" "$inst_win" "$(reg_value "$user_reg" InstallLocation)"
same "UninstallString" "\"$inst_win\\uninstall.exe\"" "$(reg_value "$user_reg" UninstallString)"
same "QuietUninstallString" "\"$inst_win\\uninstall.exe\" /S" \
  "$(reg_value "$user_reg" QuietUninstallString)"
same "NoModify" 1 "$(reg_value "$user_reg" NoModify)"
same "NoRepair" 1 "$(reg_value "$user_reg" NoRepair)"
size_kb=$(reg_value "$user_reg" EstimatedSize)
installed_kb=$(du -sk --apparent-size "$inst" | cut -f1)
check "EstimatedSize ($size_kb KB) is the installed size ($installed_kb KB) within 5%" \
  test "$((size_kb * 100 / installed_kb))" -ge 95 -a "$((size_kb * 100 / installed_kb))" -le 105
for n in DisplayName DisplayVersion Publisher; do
  echo "     $n=$(reg_value "$user_reg" $n)"
done

programs=$user_prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
link=$(python3 "$root/tests/windows/lnk_info.py" "$programs/Atoll.lnk" 2>&1 || true)
echo "$link" | sed 's/^/     /'
same "Start-menu shortcut: target" "target=$inst_win\\atoll.exe" "$(sed -n 1p <<<"$link")"
same "Start-menu shortcut: working folder" "workdir=$inst_win" "$(sed -n 2p <<<"$link")"
check "per-user: no desktop shortcut unless asked" \
  test ! -e "$user_prefix/drive_c/users/$user/Desktop/Atoll.lnk"

# The installed game, started from another folder by the end-to-end test
# (tests/e2e/window_identity_test.cpp): it waits for the end of start-up as
# every end-to-end test does, finds the program's icon on the window (Wine
# hands the icon resource freeglut loads, GLUT_ICON, on to X as
# _NET_WM_ICON), and quits from the menu with Down + Enter: status 0.
mkdir -p "$work/elsewhere"
icotool -x -w 32 -o "$work/icon-32.png" "$work/atoll.ico"
cat >"$work/installed-game" <<EOF
#!/bin/sh
ATOLL_WINEPREFIX='$user_prefix' exec '$root/scripts/wine-run' --deps=none '$inst_win\\atoll.exe'
EOF
chmod +x "$work/installed-game"
status=0
ATOLL_E2E_GAME=$work/installed-game ATOLL_E2E_CWD=$work/elsewhere \
  ATOLL_E2E_ICON=$work/icon-32.png "$e2e" --gtest_brief=1 \
  --gtest_filter=WindowIdentity.IconIsTheProgramsOwn >"$work/e2e.txt" 2>&1 || status=$?
# A filter that matches no test, or a skipped test, ends with status 0 too.
if [ "$status" = 0 ] && ! grep -qx '\[  PASSED  \] 1 test\.' "$work/e2e.txt"; then
  status="no test passed"
fi
same "the installed game from another folder: its icon, menu, Down + Enter, status" 0 "$status"
[ "$status" = 0 ] || sed 's/^/     e2e: /' "$work/e2e.txt" | tail -n 30

# Uninstall as Add/Remove Programs does: its UninstallString (a Windows
# path) with /S and no _?=, then wait for the copy it starts to finish.
echo "mine" >"$inst/my notes.txt"
uninstall=$(reg_value "$user_reg" UninstallString)
uninstall=${uninstall//\"/}
status=0
ATOLL_WINE_WAIT=1 wine_in "$user_prefix" "$uninstall" /S || status=$?
same "per-user silent uninstall: status" 0 "$status"
same "per-user uninstall: only the player's file is left" "my notes.txt" "$(files_under "$inst")"
same "per-user uninstall: no folder of the install is left" "$inst" "$(find "$inst" -type d)"
check "per-user uninstall: the Start-menu shortcut is gone" test ! -e "$programs/Atoll.lnk"
same "per-user uninstall: the entry is gone" 0 "$(entries "$user_reg")"

# --- Per machine, with a desktop shortcut --------------------------------
machine_prefix=$work/prefix-machine
inst_win='C:\Program Files\Atoll'
inst=$(unix_path "$machine_prefix" "$inst_win")
status=0
wine_in "$machine_prefix" "$setup" /S /AllUsers /Desktop || status=$?
same "per-machine silent install: status" 0 "$status"
same "per-machine install: the release's files in the 64-bit Program Files" \
  "$(expected_files)" "$(files_under "$inst")"
user_reg=$machine_prefix/user.reg system_reg=$machine_prefix/system.reg
same "per-machine: one entry in HKLM" 1 "$(entries "$system_reg")"
same "per-machine: no entry in HKCU" 0 "$(entries "$user_reg")"
same "per-machine: not in the 32-bit view" "" \
  "$(grep -F 'Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Atoll]' "$system_reg" || true)"
same "per-machine InstallLocation" "$inst_win" "$(reg_value "$system_reg" InstallLocation)"
same "per-machine DisplayIcon" "$inst_win\\atoll.exe,0" "$(reg_value "$system_reg" DisplayIcon)"
same "per-machine QuietUninstallString" "\"$inst_win\\uninstall.exe\" /S" \
  "$(reg_value "$system_reg" QuietUninstallString)"
for n in DisplayName:Atoll DisplayVersion:$version "Publisher:The Atoll developers" NoModify:1 NoRepair:1; do
  same "per-machine ${n%%:*}" "${n#*:}" "$(reg_value "$system_reg" "${n%%:*}")"
done
check "per-machine EstimatedSize is set" test -n "$(reg_value "$system_reg" EstimatedSize)"
common=$machine_prefix/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
link=$(python3 "$root/tests/windows/lnk_info.py" "$common/Atoll.lnk" 2>&1 || true)
same "per-machine Start-menu shortcut (all users)" \
  "target=$inst_win\\atoll.exe workdir=$inst_win" "$(tr '\n' ' ' <<<"$link" | sed 's/ $//')"
desktop=$machine_prefix/drive_c/users/Public/Desktop/Atoll.lnk
link=$(python3 "$root/tests/windows/lnk_info.py" "$desktop" 2>&1 || true)
same "per-machine desktop shortcut (/Desktop)" \
  "target=$inst_win\\atoll.exe workdir=$inst_win" "$(tr '\n' ' ' <<<"$link" | sed 's/ $//')"

quiet=$(reg_value "$system_reg" QuietUninstallString)
exe=${quiet%\" /S}
exe=${exe#\"}
status=0
ATOLL_WINE_WAIT=1 wine_in "$machine_prefix" "$exe" /S || status=$?
same "per-machine silent uninstall (QuietUninstallString): status" 0 "$status"
check "per-machine uninstall: the folder is gone" test ! -e "$inst"
check "per-machine uninstall: the shortcuts are gone" test ! -e "$common/Atoll.lnk" -a ! -e "$desktop"
same "per-machine uninstall: the entry is gone" 0 "$(entries "$system_reg")"

# --- An older version, then this one over it -----------------------------
# The older build: the same tree with a file this version no longer has.
cp -a "$tree" "$work/old"
echo "old" >"$work/old/data/removed-in-$version.txt"
"$root/scripts/windows-installer" "$work/old" 0.9.0 "$build" "$work/old-setup.exe" >/dev/null
upgrade_prefix=$work/prefix-upgrade
inst_win='C:\Games\Atoll'
inst=$(unix_path "$upgrade_prefix" "$inst_win")
status=0
wine_in "$upgrade_prefix" "$work/old-setup.exe" /S "/D=$inst_win" || status=$?
same "older version installed" "0 0.9.0" "$status $(reg_value "$upgrade_prefix/user.reg" DisplayVersion)"
status=0
wine_in "$upgrade_prefix" "$setup" /S "/D=$inst_win" || status=$?
same "this version over it: status" 0 "$status"
same "over an older version: one entry" 1 "$(entries "$upgrade_prefix/user.reg")"
same "over an older version: the new version's entry" "$version" \
  "$(reg_value "$upgrade_prefix/user.reg" DisplayVersion)"
same "over an older version: exactly this version's files" \
  "$(expected_files)" "$(files_under "$inst")"

if [ "$failures" -eq 0 ]; then
  echo "installer tests: all passed"
else
  echo "installer tests: $failures FAILED"
  exit 1
fi
