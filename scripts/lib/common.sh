# Shared by the scripts in scripts/: sourced, not run. Sets `root` (the
# tree's top folder) and gives the helpers every script would otherwise
# write for itself.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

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

# The absolute path of the output folder $1 (default $2), made if missing.
output_folder() {
  local dir=${1:-$2}
  mkdir -p "$dir" && (cd "$dir" && pwd)
}

# Refuses a tree with uncommitted changes, which a release file built from
# the commit would not hold; ATOLL_ALLOW_DIRTY=1 builds anyway, for tests
# of a work in progress. $1 names the calling script in the messages.
require_committed() {
  [ "${ATOLL_ALLOW_DIRTY:-0}" != 1 ] || return 0
  [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ] || return 0
  echo "$1: the tree has uncommitted changes, which the release files would not hold:" >&2
  git -C "$root" status --short >&2
  echo "$1: commit them first (or set ATOLL_ALLOW_DIRTY=1 for a test build)" >&2
  exit 1
}

# A native build folder ($1) with at least the given targets built; an
# existing build keeps its own configuration (the data and icons it writes
# are the same bytes in every configuration).
native_targets() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="${ATOLL_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" --target "$@" >&2
}

# Runs a command under a virtual X server with SDL's dummy audio driver.
# -noreset: by default the X server resets when its last client leaves, and
# a client that connects during the reset is dropped ("failed to open
# display"). Tests that start one game after another leave the server empty
# in between, so without it a loaded machine fails them now and then.
on_display() {
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
}
