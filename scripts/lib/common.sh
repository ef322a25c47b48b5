# Shared by the scripts in scripts/: sourced, not run. Sets `root` (the
# tree's top folder) and gives the helpers every script would otherwise
# write for itself.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Temporary folders, removed when the script ends, however it ends.
atoll_temp=()
trap 'rm -rf "${atoll_temp[@]}"' EXIT
# temp_folder VAR [TEMPLATE]: makes a fresh folder (mktemp's TEMPLATE if
# given) and puts its path in VAR; not in a subshell, which would forget it.
temp_folder() {
  local dir
  dir=$(mktemp -d ${2:+"$2"})
  atoll_temp+=("$dir")
  printf -v "$1" '%s' "$dir"
}

# The version, as CMakeLists.txt's project() declares it: the one place it
# is written.
atoll_version() {
  sed -n 's/^project(atoll VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# Every time stamp a release file holds: the caller's SOURCE_DATE_EPOCH if
# set, else the last commit's time, else (a tree outside git) the
# changelog's date. Exported, with the time zone and locale the archivers
# must see for the same inputs to give the same bytes.
release_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
      dpkg-parsechangelog -l "$root/packaging/changelog" -STimestamp)
  fi
  export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
}

# Where a packager writes: the folder given ($1), else dist/ in the tree;
# made if missing. Prints its absolute path.
output_folder() {
  local dir=${1:-$root/dist}
  mkdir -p "$dir" && (cd "$dir" && pwd)
}

# What every packager does first, in the main shell: refuses a tree with
# uncommitted changes, which a release file built from the commit would not
# hold (ATOLL_ALLOW_DIRTY=1 builds anyway, for tests of a work in progress;
# $1 names the calling script in the messages), and sets the umask, so that
# nothing the build or the staging makes takes its mode from the builder's.
release_start() {
  umask 022
  [ "${ATOLL_ALLOW_DIRTY:-0}" != 1 ] || return 0
  [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ] || return 0
  echo "$1: the tree has uncommitted changes, which the release files would not hold:" >&2
  git -C "$root" status --short >&2
  echo "$1: commit them first (or set ATOLL_ALLOW_DIRTY=1 for a test build)" >&2
  exit 1
}

# Gives the folders named and everything in them the release's modes and
# time, whoever built them under any umask: folders 755, Windows programs
# (*.exe) 755, so that one unpacked on Linux starts under Wine, every other
# file 644 (a build may leave its own marks, such as Emscripten's executable
# atoll.wasm); every time SOURCE_DATE_EPOCH (release_epoch first).
release_stage() {
  find "$@" -type d -exec chmod 755 {} + -o -type f -name '*.exe' -exec chmod 755 {} + \
    -o -type f -exec chmod 644 {} +
  find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Writes ZIP ($2) from everything in the folder $1, staged first: the
# entries are the files' paths inside $1, in sorted order, each at the
# release's time (zip stores local time, so release_epoch's UTC), with no
# extra attributes and no folder entries; the same files give the same bytes.
release_zip() {
  local dir=$1 zip=$2
  release_stage "$dir"
  rm -f "$zip"
  (cd "$dir" && find . -type f -printf '%P\n' | sort | zip -q -X -D -9 "$zip" -@)
}

# The path of a native build's tool: host_tool BUILD NAME (assetgen or
# webfonts), which the builds that cannot run their own use.
host_tool() {
  printf '%s/tools/%s/atoll_%s\n' "$1" "$2" "$2"
}

# Runs a command under a virtual X server with SDL's dummy audio driver.
# -noreset: by default the X server resets when its last client leaves, and
# a client that connects during the reset is dropped ("failed to open
# display"). Tests that start one game after another leave the server empty
# in between, so without it a loaded machine fails them now and then.
on_display() {
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
}
