# The targets Atoll is built and tested for, and the steps each one takes:
# sourced by scripts/test and scripts/reproduce, not run.
# shellcheck shell=bash
#
# One row per target:
#   target    what scripts/setup adds  build folder   release files by
targets_table='
native     -                        build          package
sanitize   -                        build-asan     -
windows    ATOLL_WINDOWS            build-windows  package-windows
arm64      ATOLL_ARM64              build-arm64    package-arm64
web        ATOLL_WEB                build-web      package-web
'
# Each target then takes the same steps (test_target below):
#   1. set up   scripts/setup, with the row's packages;
#   2. build    build_<target> FOLDER;
#   3. suites   CTest in the build folder; the build chose who runs each test
#               program: the machine itself, Wine, qemu or Node.js;
#   4. package  the row's packager, the working tree as it is;
#   5. play     play_<target> FOLDER, FOLDER/release holding the release files:
#               the packaged game played end to end, as a player gets it.
# The cross targets need the native build beside them (build/): its data
# generator writes their data, and its end-to-end run is their reference
# (menu picture, console).

# The row of target $1, as: setup folder packager.
target_row() {
  awk -v t="$1" '$1 == t { print $2, $3, $4; found = 1 } END { exit !found }' <<<"$targets_table"
}

# The targets' names, in the table's order.
target_names() {
  awk 'NF { print $1 }' <<<"$targets_table"
}

# The packagers, in the table's order.
target_packagers() {
  awk 'NF && $4 != "-" { print $4 }' <<<"$targets_table"
}

test_target() {
  local name=$1 setup dir packager
  read -r setup dir packager < <(target_row "$name")
  dir=$root/$dir
  if [ "$setup" = - ]; then
    "$root/scripts/setup"
  else
    env "$setup=1" "$root/scripts/setup"
  fi
  case "$name" in
    native | sanitize) ;;
    *) native_reference ;;
  esac
  "build_$name" "$dir"
  (cd "$dir" && on_display ctest --output-on-failure -j 2)
  [ "$packager" != - ] || return 0

  local play
  play=$(mktemp -d)
  # The working tree as it is, changes included: this tests the game, not a
  # release (scripts/reproduce checks those). The release files reuse the
  # builds just tested where their build is the same.
  ATOLL_ALLOW_DIRTY=1 ATOLL_HOST_BUILD=$root/build \
    ATOLL_WINDOWS_BUILD=$root/build-windows ATOLL_WEB_BUILD=$root/build-web \
    "$root/scripts/$packager" "$play/release" >/dev/null
  "play_$name" "$play"
  rm -rf "$play"
}

# ---------------------------------------------------------------- build

# The native build as the install and package tests expect it (the layout
# the Debian package ships).
build_native() {
  "$root/scripts/build" "$@" -DATOLL_INSTALL_BINDIR=games
}

build_sanitize() {
  build_native "$1" -DATOLL_SANITIZE=ON
}

build_windows() {
  local deps
  deps=$("$root/scripts/windows-deps")
  "$root/scripts/build-windows" "$1" "$deps" "$root/build"
}

build_arm64() {
  ATOLL_BUILD_TYPE=Release "$root/scripts/build" "$1" -DATOLL_INSTALL_BINDIR=games \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DATOLL_HOST_ASSETGEN="$root/build/tools/assetgen/atoll_assetgen"
}

build_web() {
  ATOLL_HOST_BUILD=$root/build "$root/scripts/build-web" "$1" -DATOLL_TESTS=ON
}

# The native build and its end-to-end run, whose menu picture and console the
# other targets' games must match.
native_reference() {
  build_native "$root/build"
  if [ ! -f "$root/build/tests/e2e/menu.png" ]; then
    (cd "$root/build" && on_display ctest --output-on-failure -R '^e2e$')
  fi
}

# ----------------------------------------------------------------- play

# Writes an executable script FILE that runs COMMAND with its arguments
# (then the script's own), after setting the VAR=VALUE pairs given first:
#   starter FILE [VAR=VALUE...] COMMAND [ARGS...]
# The end-to-end test starts a game as one program; this is how a game that
# runs under Wine or qemu becomes one.
starter() {
  local file=$1
  shift
  {
    echo '#!/usr/bin/env bash'
    printf 'exec env'
    printf ' %q' "$@"
    echo ' "$@"'
  } >"$file"
  chmod +x "$file"
}

# The native end-to-end test (tests/e2e) playing another build's game:
#   e2e GAME ARTIFACTS [VAR=VALUE...] [-- TEST-ARGS...]
# started from a folder of its own, its menu matched against the native
# game's picture, its console and pictures kept in ARTIFACTS.
e2e() {
  local game=$1 artifacts=$2 elsewhere
  shift 2
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  elsewhere=$(mktemp -d)
  (cd "$root/build/tests" &&
    on_display env ATOLL_E2E_GAME="$game" ATOLL_E2E_CWD="$elsewhere" \
      ATOLL_E2E_ARTIFACTS="$artifacts" \
      ATOLL_E2E_REFERENCE_MENU="$root/build/tests/e2e/menu.png" \
      "${vars[@]}" ./test_e2e "$@")
  rm -rf "$elsewhere"
}

# The zip unpacked into a fresh folder and played under Wine with only what
# it holds; then the installer's checks; then the zip in folders of every
# script (play_windows_folders).
play_windows() {
  local play=$1 version zip
  version=$(atoll_version)
  zip=$play/release/atoll-$version-win64.zip
  unzip -q "$zip" -d "$play/unpacked"
  starter "$play/atoll" "$root/scripts/wine-run" --deps=none \
    "$play/unpacked/atoll-$version-win64/atoll.exe"
  rm -rf "$root/build-windows/e2e"
  e2e "$play/atoll" "$root/build-windows/e2e"
  on_display "$root/tests/windows/installer_test.sh" "$play/release" "$version" \
    "$root/build-windows/atoll.ico" "$root/build/tests/test_e2e"
  play_windows_folders "$zip" "atoll-$version-win64"
}

# The zip unpacked into folders named in accented Latin, Cyrillic and
# Japanese with spaces (one of them long), each under a code page that holds
# its letters and one that does not (Wine takes the code page from the
# locale it starts in; scripts/setup makes those locales), and started from
# another folder: the menu, Down and Enter, status 0; once, a game with five
# abilities; and, with the data gone, the line that names the folders it
# tried, in UTF-8.
play_windows_folders() {
  local zip=$1 top=$2 play
  play=$(mktemp -d)
  # A name that takes the data files' paths past 260 characters.
  local long
  long="Zoë $(printf 'a long folder name %.0s' {1..11})end"
  # locale (code page) | folder name | also start a game
  local cases=(
    "en_US.UTF-8|Zoë Ärger|1"
    "en_US.UTF-8|Игры ゲーム|0"
    "ru_RU.UTF-8|Игры Downloads|0"
    "ja_JP.UTF-8|ゲーム フォルダ|0"
    "ja_JP.UTF-8|Zoë Игры|0"
    "en_US.UTF-8|$long|0"
  )
  local c locale name full dir i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r locale name full <<<"$c"
    i=$((i + 1))
    dir="$play/$i/$name"
    mkdir -p "$dir/bare"
    unzip -q "$zip" -d "$dir"
    # The same program and libraries without the data beside them.
    cp "$dir/$top"/*.exe "$dir/$top"/*.dll "$dir/bare/"
    starter "$play/$i/atoll" LANG="$locale" LC_ALL="$locale" \
      "$root/scripts/wine-run" --deps=none "$dir/$top/atoll.exe"
    starter "$play/$i/bare" LANG="$locale" LC_ALL="$locale" \
      "$root/scripts/wine-run" --deps=none "$dir/bare/atoll.exe"
    echo "windows: the game in \"$name\" under $locale"
    e2e "$play/$i/atoll" "$root/build-windows/e2e" \
      ATOLL_E2E_BARE_GAME="$play/$i/bare" ATOLL_E2E_FOLDER="$name" \
      ATOLL_E2E_PLAY="$full" -- --gtest_brief=1 --gtest_filter='Folder.*'
  done
  rm -rf "$play"
}

# The Debian package's files unpacked into a temporary root and played:
# the release build, with Debian's hardening flags, as a player installs it.
# Its console must be the test build's.
play_native() {
  play_deb "$1" "$root/build/e2e-package"
}

# The arm64 package's files unpacked into a temporary root and played under
# qemu; the emulated game draws a few frames a second, so the test's
# deadlines (how long a hang may take to show) are stretched to match. Its
# console must be the native game's.
play_arm64() {
  # qemu is called by name: binfmt need not be registered.
  play_deb "$1" "$root/build-arm64/e2e" qemu-aarch64-static ATOLL_E2E_TIME_SCALE=4
}

# play_deb FOLDER ARTIFACTS [EMULATOR [VAR=VALUE...]]: FOLDER/release holds
# the one package.
play_deb() {
  local play=$1 artifacts=$2 emulator=${3:-}
  shift 2
  [ $# -eq 0 ] || shift
  dpkg-deb -x "$play"/release/atoll_*.deb "$play/root"
  starter "$play/atoll" ${emulator:+"$emulator"} "$play/root/usr/games/atoll"
  rm -rf "$artifacts"
  e2e "$play/atoll" "$artifacts" "$@" \
    ATOLL_E2E_REFERENCE_CONSOLE="$root/build/tests/e2e"
}

# The zip unpacked into a folder whose name has a space, served on
# 127.0.0.1 and played in headless Chromium with real key and mouse events
# (tests/web/e2e.mjs), its menu, HUD and console matched against the native
# game's end-to-end run; then the page itself (tests/web/page.mjs): window
# sizes, touch on an emulated phone, offline play, broken uploads.
play_web() {
  local play=$1 modules
  mkdir -p "$play/Atoll web"
  unzip -q "$play"/release/atoll-*-web.zip -d "$play/Atoll web"
  modules=$("$root/tests/web/install.sh")
  rm -rf "$root/build-web/e2e"
  ATOLL_NODE_MODULES=$modules ATOLL_WEB_SITE="$play/Atoll web" \
    ATOLL_WEB_LINUX=$root/build ATOLL_E2E_ARTIFACTS=$root/build-web/e2e \
    on_display node --test "$root/tests/web/e2e.mjs" "$root/tests/web/page.mjs"
}
