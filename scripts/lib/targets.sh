# The targets Atoll is built and tested for, and the steps each one takes:
# sourced by scripts/test, scripts/reproduce, the build scripts and the
# packagers, not run.
# shellcheck shell=bash
#
# One row per target, every fact about it, in the order `scripts/test all`
# runs them (the Linux builds last, so their suites' summary is the last
# thing printed):
#   target    the name scripts/test takes
#   setup     what scripts/setup adds for it (ATOLL_<X>=1), - for nothing
#   folder    its build folder in the tree
#   reuse     the variable that hands its packager that folder, so that the
#             release files reuse the build just tested; - for none
#   native    yes: it needs the native build beside it (build/): its data
#             generator writes the target's data, and its end-to-end run is
#             the reference the target's game is compared with
#   packager  the script in scripts/ that writes its release files, - for none
#   flags     its CMake flags (the rest of the line): $root is the tree,
#             $assetgen and $webfonts the native build's tools
# A new target is one row here, a build_<target> function below (and, with a
# packager, a play_<target> function); scripts/test all then runs it too.
# shellcheck disable=SC2016 # the flags' names are expanded by target_flags
targets_table='
windows   ATOLL_WINDOWS  build-windows  ATOLL_WINDOWS_BUILD  yes  package-windows  -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake -DATOLL_HOST_ASSETGEN=$assetgen
arm64     ATOLL_ARM64    build-arm64    -                    yes  package-arm64    -DCMAKE_BUILD_TYPE=Release -DATOLL_INSTALL_BINDIR=games -DCMAKE_TOOLCHAIN_FILE=$root/cmake/aarch64-linux-gnu.cmake -DATOLL_HOST_ASSETGEN=$assetgen
web       ATOLL_WEB      build-web      ATOLL_WEB_BUILD      yes  package-web      -DCMAKE_BUILD_TYPE=Release -DATOLL_TESTS=ON -DATOLL_HOST_ASSETGEN=$assetgen -DATOLL_HOST_WEBFONTS=$webfonts
native    -              build          -                    no   package          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DATOLL_INSTALL_BINDIR=games
sanitize  -              build-asan     -                    no   -                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DATOLL_INSTALL_BINDIR=games -DATOLL_SANITIZE=ON
'
# Each target then takes the same steps (test_target below):
#   1. set up   scripts/setup, with the row's packages;
#   2. build    the native reference if the row asks for it, then
#               build_<target> FOLDER;
#   3. suites   CTest in the build folder; the build chose who runs each test
#               program: the machine itself, Wine, qemu or Node.js;
#   4. package  the row's packager, the working tree as it is;
#   5. play     play_<target> FOLDER BUILD, FOLDER/release holding the
#               release files, BUILD the row's build folder (where it keeps
#               its artifacts): the packaged game played end to end, as a
#               player gets it.
# A build folder is named once, in its row: everything else asks
# target_folder.

# One field of target $1's row: target_field TARGET setup|folder|reuse|
# native|packager. Fails for a target the table does not hold.
target_field() {
  local column
  case "$2" in
    setup) column=2 ;;
    folder) column=3 ;;
    reuse) column=4 ;;
    native) column=5 ;;
    packager) column=6 ;;
    *) return 2 ;;
  esac
  awk -v t="$1" -v c="$column" '$1 == t { print $c; found = 1 } END { exit !found }' <<<"$targets_table"
}

# Target $1's build folder, an absolute path in the tree.
target_folder() {
  local folder
  folder=$(target_field "$1" folder) || return
  printf '%s/%s\n' "$root" "$folder"
}

# Target $1's CMake flags, one a line, the native tools taken from the
# native build $2 (default: the native row's folder).
target_flags() {
  local host=${2:-$(target_folder native)} flag
  local assetgen webfonts
  assetgen=$(host_tool "$host" assetgen)
  webfonts=$(host_tool "$host" webfonts)
  while read -r flag; do
    flag=${flag//\$root/$root}
    flag=${flag//\$assetgen/$assetgen}
    printf '%s\n' "${flag//\$webfonts/$webfonts}"
  done < <(awk -v t="$1" '$1 == t { for (i = 7; i <= NF; ++i) print $i }' <<<"$targets_table")
}

# The targets' names, in the table's order.
target_names() {
  awk 'NF { print $1 }' <<<"$targets_table"
}

# The packagers, in the table's order.
target_packagers() {
  awk 'NF && $6 != "-" { print $6 }' <<<"$targets_table"
}

# scripts/setup with the packages target $1 needs.
target_setup() {
  local setup
  setup=$(target_field "$1" setup)
  if [ "$setup" = - ]; then
    "$root/scripts/setup"
  else
    env "$setup=1" "$root/scripts/setup"
  fi
}

test_target() {
  local name=$1 dir packager reuse
  dir=$(target_folder "$name")
  packager=$(target_field "$name" packager)
  reuse=$(target_field "$name" reuse)
  target_setup "$name"
  [ "$(target_field "$name" native)" != yes ] || native_reference
  "build_$name" "$dir"
  (cd "$dir" && on_display ctest --output-on-failure -j "$(nproc)")
  [ "$packager" != - ] || return 0

  # The working tree as it is, changes included: this tests the game, not a
  # release (scripts/reproduce checks those). The release files reuse the
  # build just tested where the row names the variable for it, and the
  # native tools of the native build.
  local play vars=(ATOLL_ALLOW_DIRTY=1 "ATOLL_HOST_BUILD=$(target_folder native)")
  [ "$reuse" = - ] || vars+=("$reuse=$dir")
  temp_folder play
  env "${vars[@]}" "$root/scripts/$packager" "$play/release" >/dev/null
  "play_$name" "$play" "$dir"
}

# ---------------------------------------------------------------- build

# Configures and builds target $1 in the folder $2 with the row's flags,
# then any further CMake flags given.
build_with_row() {
  local name=$1 dir=$2 flags
  shift 2
  mapfile -t flags < <(target_flags "$name")
  cmake -S "$root" -B "$dir" "${flags[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

build_native() {
  build_with_row native "$1"
}

build_sanitize() {
  build_with_row sanitize "$1"
}

build_windows() {
  local deps
  deps=$("$root/scripts/windows-deps")
  "$root/scripts/build-windows" "$1" "$deps" "$(target_folder native)"
}

build_arm64() {
  build_with_row arm64 "$1"
}

build_web() {
  ATOLL_HOST_BUILD=$(target_folder native) "$root/scripts/build-web" "$1"
}

# The game as scripts/play starts it and docs/debian.md installs it from
# source, in build-release/: Release, without the tests, installing into
# <prefix>/bin. Nothing else builds in that folder.
release_folder() {
  printf '%s/build-release\n' "$root"
}
build_release() {
  ATOLL_BUILD_TYPE=Release "$root/scripts/build" "$(release_folder)" -DATOLL_TESTS=OFF
}

# A native build folder ($1) with at least the given targets built, for the
# tools the other builds run; a missing one is configured as the native
# target's (so its folder has one configuration whoever makes it), an existing
# one keeps its own (the data and icons it writes are the same bytes in
# every configuration).
native_targets() {
  local dir=$1 flags
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    mapfile -t flags < <(target_flags native)
    cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" --target "$@" >&2
}

# The native build and its end-to-end run, whose menu picture and console the
# other targets' games must match.
native_reference() {
  local native
  native=$(target_folder native)
  build_native "$native"
  if [ ! -f "$native/tests/e2e/menu.png" ]; then
    (cd "$native" && on_display ctest --output-on-failure -R '^e2e$')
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
  local game=$1 artifacts=$2 elsewhere native
  shift 2
  native=$(target_folder native)
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  temp_folder elsewhere
  (cd "$native/tests" &&
    on_display env ATOLL_E2E_GAME="$game" ATOLL_E2E_CWD="$elsewhere" \
      ATOLL_E2E_ARTIFACTS="$artifacts" \
      ATOLL_E2E_REFERENCE_MENU="$native/tests/e2e/menu.png" \
      "${vars[@]}" ./test_e2e "$@")
}

# The zip unpacked into a fresh folder and played under Wine with only what
# it holds; then the installer's checks; then the zip in folders of every
# script (play_windows_folders).
play_windows() {
  local play=$1 build=$2 version zip
  version=$(atoll_version)
  zip=$play/release/atoll-$version-win64.zip
  unzip -q "$zip" -d "$play/unpacked"
  starter "$play/atoll" "$root/scripts/wine-run" --deps=none \
    "$play/unpacked/atoll-$version-win64/atoll.exe"
  rm -rf "$build/e2e"
  e2e "$play/atoll" "$build/e2e"
  on_display "$root/tests/windows/installer_test.sh" "$play/release" "$version" \
    "$build" "$(target_folder native)/tests/test_e2e"
  play_windows_folders "$zip" "atoll-$version-win64" "$build/e2e"
}

# The zip unpacked into folders named in accented Latin, Cyrillic and
# Japanese with spaces (one of them long), each under a code page that holds
# its letters and one that does not (Wine takes the code page from the
# locale it starts in; scripts/setup makes those locales), and started from
# another folder: the menu, Down and Enter, status 0; once, a game with five
# abilities; and, with the data gone, the line that names the folders it
# tried, in UTF-8. Artifacts go to ARTIFACTS:
#   play_windows_folders ZIP TOP-FOLDER ARTIFACTS
play_windows_folders() {
  local zip=$1 top=$2 artifacts=$3 play
  temp_folder play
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
    e2e "$play/$i/atoll" "$artifacts" \
      ATOLL_E2E_BARE_GAME="$play/$i/bare" ATOLL_E2E_FOLDER="$name" \
      ATOLL_E2E_PLAY="$full" -- --gtest_brief=1 --gtest_filter='Folder.*'
  done
}

# The Debian package's files unpacked into a temporary root and played:
# the release build, with Debian's hardening flags, as a player installs it.
# Its console must be the test build's. Then, the package built, the source
# install as docs/debian.md gives it, into a fresh prefix: the game started
# from <prefix>/bin, from another folder (its menu, Down and Enter, status 0).
play_native() {
  play_deb "$1" "$2/e2e-package"
  build_release
  cmake --install "$(release_folder)" --prefix "$1/prefix" >/dev/null
  if [ ! -x "$1/prefix/bin/atoll" ]; then
    echo "native: the source install put no atoll in <prefix>/bin" >&2
    return 1
  fi
  echo "native: the source install's game, from <prefix>/bin"
  e2e "$1/prefix/bin/atoll" "$2/e2e-install" \
    ATOLL_E2E_FOLDER=prefix ATOLL_E2E_PLAY=0 -- \
    --gtest_brief=1 --gtest_filter='Folder.MenuDownEnterQuits'
}

# The arm64 package's files unpacked into a temporary root and played under
# qemu; the emulated game draws a few frames a second, so the test's
# deadlines (how long a hang may take to show) are stretched to match. Its
# console must be the native game's.
play_arm64() {
  # qemu is called by name: binfmt need not be registered.
  play_deb "$1" "$2/e2e" qemu-aarch64-static ATOLL_E2E_TIME_SCALE=4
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
    ATOLL_E2E_REFERENCE_CONSOLE="$(target_folder native)/tests/e2e"
}

# The zip unpacked into a folder whose name has a space, served on
# 127.0.0.1 and played with real key and mouse events in the three browser
# engines (tests/web/e2e.mjs): headless Chromium, and Firefox ESR and
# WebKitGTK shown on the virtual display; its menu, HUD and console matched
# against the native game's end-to-end run (ATOLL_WEB_ENGINES, say
# "chromium", plays in fewer); then the page itself in Chromium
# (tests/web/page.mjs): window sizes, touch on an emulated phone, offline
# play, broken uploads; and on a server that behaves like common hosts
# (tests/web/hosts.mjs): redirects, a host down or slow, half-done uploads.
play_web() {
  local play=$1 build=$2 modules
  mkdir -p "$play/Atoll web"
  unzip -q "$play"/release/atoll-*-web.zip -d "$play/Atoll web"
  modules=$("$root/tests/web/install.sh")
  rm -rf "$build/e2e"
  ATOLL_NODE_MODULES=$modules ATOLL_WEB_SITE="$play/Atoll web" \
    ATOLL_WEB_LINUX=$(target_folder native) ATOLL_E2E_ARTIFACTS=$build/e2e \
    on_display node --test "$root/tests/web/e2e.mjs" "$root/tests/web/page.mjs" \
      "$root/tests/web/hosts.mjs"
}
